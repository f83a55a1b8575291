// Forcing the variables of a device that may be forced.
import { getJson, getXml, putJson, query, kidText, list, HttpError } from '../api.js';
import { loadTexts, textIdsOf, t, W, formatNumber } from '../lang.js';
import { ViewRenderer } from '../view.js';
import { el, link, wordsOf, numberProblem, rangeOf, say } from '../kit.js';
import { main, setCrumbs, setTitle, showFailure, rights, statusWords, go, deviceRights } from '../shell.js';
import { runCommand } from '../commands.js';

export async function forcePage(id) {
    let doc;
    let name = '';
    try {
        // A user who may not force the device is told so at once: the page
        // the server would refuse is not asked for.
        if (!(await deviceRights(id)).force) throw new HttpError(401, 'forceVariablesSetup.xml');
        // The page offers the variables whose information says they may be forced.
        const info = await getJson('html5Api/varInfo.json?' + query({ id }));
        name = (list(info && info.varInfo)[0] || { idEx: '' }).idEx.split('.')[0];
        const forceable = list(info && info.varInfo).filter((v) => v.hasForced === 'T').map((v) => v.idEx);
        doc = await getXml('devices/forceVariablesSetup.xml?' + query({ type: 'DEVICE', id, var: forceable, cxDpi: 96, cyDpi: 96, fontHeight: 13 }), true);
    } catch (e) {
        showFailure(e, name ? `${t(W.forcing)}: ${name}` : t(W.forcing));
        return { stop() {} };
    }
    rights.force.add(id);
    await loadTexts(textIdsOf(doc));
    setCrumbs(link('#/', t(W.site)), link('#/device/' + encodeURIComponent(id), kidText(doc, 'device')), t(W.forcing));
    setTitle(t(W.forcing), kidText(doc, 'device'));
    const message = el('div', 'message');
    message.setAttribute('role', 'status');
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
    send.addEventListener('click', () => {
        // Every numeric field is checked before anything is sent: a number
        // within its range, or the reason why not beside it.
        const problems = [];
        for (const f of fields) {
            const name = labelBefore(f) || f.dataset.variable;
            const problem = f.range ? numberProblem(f.value, rangeOf(f.range.min, f.range.max, f.range.decimals), name.trim()) : '';
            f.setAttribute('aria-invalid', String(!!problem));
            f.title = problem;
            if (problem) problems.push(problem);
        }
        if (problems.length) { say(message, problems.join(' '), false); return; }
        force(id, fields.map((f) => ({ name: f.dataset.variable, value: f.range ? f.value.trim().replace(',', '.') : f.value })), message);
    });
    main.replaceChildren(drawn, send, message);
    return { stop() {} };
}

// The caption of a field: the last label before it in the page.
function labelBefore(field) {
    let found = '';
    for (const label of main.querySelectorAll('.label')) {
        if (label.compareDocumentPosition(field) & Node.DOCUMENT_POSITION_FOLLOWING) found = label.textContent;
    }
    return found;
}

export async function force(id, variables, message) {
    try {
        await putJson('html5Api/forceVariables.json', { forceVariables: { type: 'DEVICE', resource: id, variables } });
        message.textContent = t(W.forced);
        message.className = 'message ok';
    } catch (e) {
        message.textContent = wordsOf(e);
        message.className = 'message error';
    }
}
