// A report's layout.
import { getXml, query } from '../api.js';
import { loadTexts, textIdsOf, t, W, formatNumber } from '../lang.js';
import { ViewRenderer } from '../view.js';
import { link } from '../kit.js';
import { main, setCrumbs, setTitle, statusWords, go } from '../shell.js';

// ---- reports -----------------------------------------------------------

export async function reportPage(id) {
    const doc = await getXml('reports/reportLayout.xml?' + query({ id, info: 'LAYOUT' }));
    await loadTexts(textIdsOf(doc));
    setCrumbs(link('#/', t(W.site)), t(W.reports));
    setTitle(t(W.reports));
    const renderer = new ViewRenderer({ format: (vid, entry, d) => (entry ? formatNumber(entry.value, d) : '-'), statusWords, navigate: go, canAct: false });
    main.replaceChildren(renderer.render(doc));
    return { stop() {} };
}
