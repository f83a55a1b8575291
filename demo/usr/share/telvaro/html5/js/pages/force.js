// Forcing the variables of a device that may be forced.
import { getJson, getXml, putJson, query, kidText, list, HttpError } from '../api.js';
import { loadTexts, textIdsOf, t, W, formatNumber } from '../lang.js';
import { ViewRenderer } from '../view.js';
import { el, link, commandFailureWords, numberProblem, typedNumber, rangeOf, say, takesWholeNumbers } from '../kit.js';
import { main, setCrumbs, setTitle, showFailureUntilDescribed, rights, statusWords, go, deviceRights } from '../shell.js';
import { runCommand } from '../commands.js';

// The words of a central server's refusal of a page its building refuses
// it, as the client reads them (kit.js).
const BUILDING_TAKES_FORCE = 'The building server refused the forcing page (403)';

export async function forcePage(id) {
    let doc;
    let name = '';
    const infos = new Map();
    try {
        // A user who may not force the device is told so at once: the page
        // the server would refuse is not asked for.
        // One whose building refuses its central server the forcing is told
        // that, in the words of the building's refusal.
        const may = await deviceRights(id);
        if (!may.force && may.buildingForce) throw new HttpError(403, 'forceVariablesSetup.xml', BUILDING_TAKES_FORCE);
        if (!may.force) throw new HttpError(401, 'forceVariablesSetup.xml');
        // The page offers the variables whose information says they may be forced.
        const info = await getJson('html5Api/varInfo.json?' + query({ id }));
        // The device as its variables name it ("Meter", a building's
        // "SiteA.Meter"): the variable's name without its own code.
        const first = String((list(info && info.varInfo)[0] || { idEx: '' }).idEx || '');
        name = first.includes('.') ? first.slice(0, first.lastIndexOf('.')) : first;
        for (const v of list(info && info.varInfo)) infos.set(v.idEx, v);
        const forceable = list(info && info.varInfo).filter((v) => v.hasForced === 'T').map((v) => v.idEx);
        doc = await getXml('devices/forceVariablesSetup.xml?' + query({ type: 'DEVICE', id, var: forceable, cxDpi: 96, cyDpi: 96, fontHeight: 13 }), true);
    } catch (e) {
        return showFailureUntilDescribed(e, name ? `${t(W.forcing)}: ${name}` : t(W.forcing), id);
    }
    rights.force.add(id);
    await loadTexts(textIdsOf(doc));
    setCrumbs(link('#/', t(W.site)), link('#/device/' + encodeURIComponent(id), kidText(doc, 'device')), t(W.forcing));
    setTitle(t(W.forcing), kidText(doc, 'device'));
    const message = el('div', 'message');
    message.setAttribute('role', 'status');
    // Nothing to say until a forcing is sent (or refused in the page).
    message.hidden = true;
    const renderer = new ViewRenderer({
        format: (vid, entry, d) => (entry ? formatNumber(entry.value, d) : '-'), statusWords, navigate: go, canAct: true,
        act: (command) => runCommand(id, command, message, new Map()),
    });
    const drawn = renderer.render(doc);
    renderer.allow('force');
    const send = el('button', 'act', t(W.force));
    send.type = 'button';
    send.id = 'force-send';
    const fields = renderer.inputs.filter((i) => i.tagName !== 'BUTTON' && i.dataset.variable);
    send.hidden = !fields.length;
    // What each field held when the page was drawn: only the fields the
    // operator changed since are sent, so a value that moved on the device
    // meanwhile (a counter counting) is never written back.
    for (const f of fields) f.drawn = f.value;
    send.addEventListener('click', async () => {
        const changed = fields.filter((f) => changedField(f));
        for (const f of fields) { f.setAttribute('aria-invalid', 'false'); f.title = ''; }
        if (!changed.length) { say(message, t(W.nothingChanged), false); return; }
        // Every changed numeric field is checked before anything is sent: a
        // number as the page writes numbers, within its range, a whole one
        // where the variable holds whole numbers, or the reason why not
        // beside it.
        const problems = [];
        for (const f of changed) {
            const name = labelBefore(f) || f.dataset.variable;
            const whole = takesWholeNumbers(infos.get(f.dataset.variable));
            const problem = f.range ? numberProblem(f.value, rangeOf(f.range.min, f.range.max, f.range.decimals, whole), name.trim()) : '';
            f.setAttribute('aria-invalid', String(!!problem));
            f.title = problem;
            if (problem) problems.push(problem);
        }
        if (problems.length) { say(message, problems.join(' '), false); return; }
        send.disabled = true;
        const sent = await force(id, changed.map((f) => ({ name: f.dataset.variable, value: f.range ? String(typedNumber(f.value)) : f.value })),
            message, changed.map((f) => (labelBefore(f) || f.dataset.variable).trim()));
        // What was sent is what the page now holds; a list drawn at "No
        // change" (a pulse, a reset) is a command given once and goes back
        // to it, ready to be given again.
        if (sent) for (const f of changed) {
            if (f.tagName === 'SELECT' && f.drawn === '') f.value = '';
            else f.drawn = f.value;
        }
        send.disabled = false;
    });
    main.replaceChildren(drawn, send, message);
    return { stop() {} };
}

// Whether the operator changed a field since the page was drawn: a number
// by its value (the same number written otherwise is no change), a list by
// its choice; a list's no-choice option forces nothing.
function changedField(f) {
    if (f.tagName === 'SELECT') return f.value !== '' && f.value !== f.drawn;
    if (!f.range) return f.value !== f.drawn;
    const before = typedNumber(f.drawn);
    const now = typedNumber(f.value);
    return !(Number.isNaN(before) ? f.value.trim() === String(f.drawn).trim() : now === before);
}

// The caption of a field: the last label before it in the page.
function labelBefore(field) {
    let found = '';
    for (const label of main.querySelectorAll('.label')) {
        if (label.compareDocumentPosition(field) & Node.DOCUMENT_POSITION_FOLLOWING) found = label.textContent;
    }
    return found;
}

// Sends the forcing; says whether the server took it or refused it (and
// why), never a refusal as sent, nor a forcing that may have been made as
// refused. The names, where given, say what was sent.
export async function force(id, variables, message, names = []) {
    try {
        await putJson('html5Api/forceVariables.json', { forceVariables: { type: 'DEVICE', resource: id, variables } });
        say(message, names.length ? t(W.forcedThese, names.join(', ')) : t(W.forced), true);
        return true;
    } catch (e) {
        say(message, commandFailureWords(e, W.forcingRefused), false);
        return false;
    }
}
