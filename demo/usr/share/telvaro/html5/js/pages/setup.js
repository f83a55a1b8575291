// A device's set-up page.
import { getXml, putXml, query, kid, kids, kidText, HttpError } from '../api.js';
import { loadTexts, textIdsOf, textOf, t, W } from '../lang.js';
import { ViewRenderer } from '../view.js';
import { el, link, say, escapeXml, wordsOf, numberProblem, typedNumber, rangeOf } from '../kit.js';
import { main, setCrumbs, setTitle, showFailureUntilDescribed, rights, METRICS, statusWords, go, deviceRights } from '../shell.js';

// The set-up documents' message that the set-up is written to the device.
const WRITTEN_NOTE = 326;

// A device's set-up page: the server's document drawn with its inputs,
// which a user who may read it may also write (the same right).
export async function setupPage(id, params) {
    const extra = Object.fromEntries([...params]);
    let doc;
    try {
        // A user who may not set the device up is told so at once: the page
        // the server would refuse is not asked for.
        if (!(await deviceRights(id.split('.')[0])).setup) throw new HttpError(401, 'readSetup.xml');
        doc = await getXml('devices/readSetup.xml?' + query({ id, ...extra, ...METRICS }), true);
    } catch (e) {
        return showFailureUntilDescribed(e, `${t(W.setup)}: ${id}`, id.split('.')[0]);
    }
    rights.setup.add(id.split('.')[0]);
    await loadTexts(textIdsOf(doc));
    setCrumbs(link('#/', t(W.site)), link('#/device/' + encodeURIComponent(id.split('.')[0]), id.split('.')[0]), t(W.setup));
    setTitle(t(W.setup), id.split('.')[0]);
    const message = el('div', 'message');
    message.setAttribute('role', 'status');
    message.hidden = true;
    const renderer = new ViewRenderer({ format: () => '-', statusWords, navigate: go, canAct: true });
    const drawn = renderer.render(doc);
    const fields = renderer.inputs.filter((i) => i.tagName !== 'BUTTON' && i.dataset.variable);
    applyDependencies(doc, fields);
    // The document's request messages say what a write does ("The device
    // takes the new values at once."): they are told once the write was
    // taken, after the page's own word for it, which replaces the server's
    // "is written" message; before, nothing is said to be written.
    const notes = kids(doc, 'requestMsg').filter((m) => !textIdsOf(m).some((id) => Number(id.slice(4)) === WRITTEN_NOTE))
        .map((m) => textOf(kid(m, 'text'))).filter(Boolean);
    const write = el('button', 'act', t(W.writeSetup));
    write.type = 'button';
    write.id = 'setup-write';
    write.hidden = !fields.length;
    write.addEventListener('click', async () => {
        const body = '<setup>' + fields.map((f) => `<variable><id>${escapeXml(f.dataset.variable)}</id>` +
            `<value>${escapeXml(f.range ? String(typedNumber(f.value)) : f.value)}</value></variable>`).join('') + '</setup>';
        const problems = fields.map((f) => (f.range ? numberProblem(f.value, rangeOf(f.range.min, f.range.max, f.range.decimals), f.dataset.variable) : ''));
        fields.forEach((f, i) => f.setAttribute('aria-invalid', String(!!problems[i])));
        if (problems.some(Boolean)) { say(message, problems.filter(Boolean).join(' '), false); return; }
        write.disabled = true;
        try {
            await putXml('devices/writeSetup.xml?' + query({ id, ...extra }), body);
            say(message, [t(W.setupWritten), ...notes].join(' '), true);
        } catch (e) {
            say(message, e instanceof HttpError && e.status === 400 ? t(W.setupRefused) : wordsOf(e), false);
        }
        write.disabled = false;
    });
    main.replaceChildren(drawn, write, message);
    return { stop() {} };
}

// The page's dependencies: while a list shows a value named under "from",
// the options named under "to" are enabled or disabled as they say.
export function applyDependencies(doc, fields) {
    const byId = new Map(fields.map((f) => [f.dataset.variable, f]));
    const same = (a, b) => a === b || (a !== '' && b !== '' && Number(a) === Number(b));
    const rules = kids(doc, 'dependency').map((d) => ({
        from: kids(d, 'from').map((f) => ({ id: kidText(f, 'id'), value: kidText(f, 'value') })),
        to: kids(d, 'to').map((f) => ({ id: kidText(f, 'id'), value: kidText(f, 'value'), enabled: kidText(f, 'enabled', 'T') === 'T' })),
    }));
    if (!rules.length) return;
    const apply = () => {
        for (const f of fields) for (const o of f.options || []) o.disabled = false;
        for (const r of rules) {
            if (!r.from.some((f) => byId.get(f.id) && same(byId.get(f.id).value, f.value))) continue;
            for (const to of r.to) {
                const list = byId.get(to.id);
                for (const o of (list && list.options) || []) if (same(o.value, to.value)) o.disabled = !to.enabled;
            }
        }
    };
    for (const f of fields) f.addEventListener('change', apply);
    apply();
}
