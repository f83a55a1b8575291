// A view's commands: which of them may run now, asking for the rights they
// need, and carrying one out once the operator confirmed it.
import { getXml, putJson, putXml, query, HttpError } from './api.js';
import { loadTexts, textIdsOf, t, W, readNumber } from './lang.js';
import { ViewRenderer } from './view.js';
import { el, say, confirmDialog, escapeXml, wordsOf, commandFailureWords, numberProblem, typedNumber, rangeOfInfo } from './kit.js';
import { rights, METRICS, statusWords } from './shell.js';


// Offers a view's commands by the user's rights on the device (the system
// area's, and the forcing and set-up rights the device information gave):
// those the user holds may run, the others are not drawn, so that no
// command is offered that the server would refuse. The view's commands of
// the system area are the resets of the device's values, which change what
// the device holds as a forcing does: they need its forcing right too.
export function allowKnown(renderer, id) {
    const force = rights.force.has(id);
    const held = { system: rights.system && force, force, setup: rights.setup.has(id) };
    for (const [right, holds] of Object.entries(held)) if (holds) renderer.allow(right);
    for (const c of renderer.commands) if (!held[c.right]) c.control.hidden = true;
}

// Carries out a command of a device's view.
export async function runCommand(id, command, message, vars) {
    // A variable in words: its information's, else the command's own.
    const nameOf = (vid) => (vars.get(vid) && vars.get(vid).title) || command.label || vid.split('.').slice(1).join('.');
    try {
        if (command.kind === 'force') {
            // The dialog shows what the operator gives, and what the command
            // sends where the information names it; a value the view fixes
            // for a variable it does not name is the command itself, which
            // the dialog's title says.
            const shown = command.variables.filter((v) => v.user || (vars.get(v.id) && vars.get(v.id).title));
            const answers = await confirmDialog(command.label || t(W.forcing), command.message,
                shown.map((v) => ({ id: v.id, name: nameOf(v.id), value: v.value, editable: v.user,
                    check: (text) => numberProblem(text, rangeOfInfo(vars.get(v.id)), nameOf(v.id)) })));
            if (!answers) return;
            const values = command.variables.map((v) => (shown.includes(v) ? answers[shown.indexOf(v)] : v.value));
            // A value the operator gave is read as the page writes numbers
            // ("1,200" is 1200); one the view gives is the server's number.
            const numbers = values.map((v, i) => (command.variables[i].user ? typedNumber(v) : readNumber(command.variables[i].value)));
            if (numbers.some((x) => !Number.isFinite(x))) { say(message, t(W.notANumber), false); return; }
            try {
                await putJson('html5Api/forceVariables.json', { forceVariables: { type: 'DEVICE', resource: id,
                    variables: command.variables.map((v, i) => ({ name: v.id, value: numbers[i] })) } });
            } catch (e) {
                say(message, commandFailureWords(e, W.forcingRefused), false);
                return;
            }
            say(message, t(W.forced), true);
        } else if (command.kind === 'reset' || command.kind === 'resetVariables') {
            const ids = command.kind === 'reset' ? await chooseMaxMin(command.device) : command.ids;
            if (ids === NOTHING) { say(message, t(W.nothingToReset), false); return; }
            if (!ids) return;
            if (!ids.length) { say(message, t(W.chooseVariable), false); return; }
            if (command.kind === 'resetVariables' && !(await confirmDialog(t(W.reset), ids.map(nameOf).join(', ')))) return;
            await putXml('values/resetValues.xml', '<resetValues>' + ids.map((v) => `<id>${escapeXml(v)}</id>`).join('') + '</resetValues>');
            say(message, t(W.resetSent), true);
        } else if (command.kind === 'setup') {
            location.hash = `#/setup/${encodeURIComponent(command.device)}?` + query(command.params);
        }
    } catch (e) {
        say(message, wordsOf(e), false);
    }
}


// The maxima and minima to reset, chosen in the device's own selection of
// them; null when cancelled, NOTHING when the model has no such selection.
const NOTHING = Symbol('nothing to reset');
async function chooseMaxMin(device) {
    let doc = null;
    try {
        doc = await getXml('devices/varsSelection.xml?' + query({ id: device, type: 'MAXMIN', ...METRICS }));
    } catch (e) {
        if (!(e instanceof HttpError) || e.status === 401 || e.status === 403) throw e;
    }
    if (!doc) return NOTHING;
    await loadTexts(textIdsOf(doc));
    const renderer = new ViewRenderer({ format: () => '-', statusWords, navigate() {}, canAct: true });
    const body = renderer.render(doc);
    const boxes = renderer.inputs.filter((i) => i.type === 'checkbox');
    if (!boxes.length) return NOTHING;
    const idsOf = (b) => b.value.split(' ').filter(Boolean);
    // A box of several variables (a row, a column) chooses them all; the
    // variables with a box of their own are sent as their own box says.
    const single = new Set(boxes.filter((b) => idsOf(b).length === 1).map((b) => b.value));
    for (const b of boxes) {
        b.checked = true;
        if (idsOf(b).length < 2) continue;
        b.addEventListener('change', () => {
            const mine = new Set(idsOf(b));
            for (const other of boxes) if (other !== b && idsOf(other).every((v) => mine.has(v))) other.checked = b.checked;
        });
    }
    const answer = await confirmDialog(t(W.reset), '', [], body);
    if (!answer) return null;
    const chosen = boxes.filter((b) => b.checked).flatMap((b) => idsOf(b).length === 1 ? idsOf(b) : idsOf(b).filter((v) => !single.has(v)));
    return [...new Set(chosen)];
}

