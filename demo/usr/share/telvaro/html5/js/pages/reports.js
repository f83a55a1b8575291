// The reports page: the reports the server answers for the user, as
// folders and their reports; where it answers none, the page says so.
import { getJson, list, HttpError } from '../api.js';
import { loadTexts, textIdsOf, t, W, jsonText } from '../lang.js';
import { el } from '../kit.js';

const NO_REPORTS = 64214;

function leaves(items) {
    const ul = el('ul', 'tree');
    for (const leaf of list(items)) {
        if (typeof leaf !== 'object' || leaf.isVisible === 'F') continue;
        const li = el('li');
        if (leaf.canBeSelected === 'T') {
            const a = el('a', '', jsonText(leaf.text));
            a.href = '#/report/' + encodeURIComponent(leaf.id);
            li.appendChild(a);
        } else li.appendChild(el('span', '', jsonText(leaf.text)));
        if (leaf.leaf) li.appendChild(leaves(leaf.leaf));
        ul.appendChild(li);
    }
    return ul;
}

export async function reportsPage(main, ui) {
    let tree = null;
    try {
        tree = await getJson('html5Api/reportsTree.json');
    } catch (e) {
        // A server without reports answers none; a refusal is said as one.
        if (!(e instanceof HttpError) || e.status === 401 || e.status === 403 || e.status === 0) throw e;
    }
    await loadTexts([NO_REPORTS, ...textIdsOf(tree)]);
    ui.setCrumbs(ui.siteLink(), t(W.reports));
    const section = el('section', 'reports');
    section.appendChild(el('h2', '', t(W.reports)));
    const ul = leaves(tree && tree.tree && tree.tree.leaf);
    section.appendChild(ul.children.length ? ul : el('p', 'message', t(NO_REPORTS)));
    main.replaceChildren(section);
    return { stop() {} };
}
