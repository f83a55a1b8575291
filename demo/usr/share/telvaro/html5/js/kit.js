// The small kit every page draws with: elements, links, messages in the
// words of their answer's status, the confirmation dialog and the checks of
// a value typed into a field.
import { HttpError } from './api.js';
import { t, W, formatNumber, formatWhole } from './lang.js';

export function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
}

export function link(href, text) {
    const a = el('a', '', text);
    a.href = href;
    return a;
}

// The mark of an event a central server keeps for a building it mirrors:
// its id and name are the building's own under the building's device
// ("SiteA.<id>"); null for the server's own events.
export function buildingMark(event) {
    const text = (v) => (typeof v === 'string' ? v : '');
    const id = text(event && event.id);
    const named = text(event && event.idn);
    const dot = id.indexOf('.');
    if (dot <= 0) return null;
    const building = named.indexOf('.') > 0 ? named.slice(0, named.indexOf('.')) : id.slice(0, dot);
    const mark = el('span', 'building', building);
    mark.dataset.building = building;
    return mark;
}

// A central server hands a building's refusal on as 400 with the
// building's own status in its words (403 for a page or choice the
// building refused to give it), says when the building did not
// answer or was busy with other requests and nothing was sent (503), and
// when a command went to it and no answer came, so that it may have been
// carried out (504).
const BUILDING_REFUSED = /^The building server refused the [^(]*\((\d{3})\)/;
const BUILDING_SILENT = /^The building server did not answer:/;
const BUILDING_BUSY = /^The building server is busy with other requests/;
// One exchange the building has not answered held it for the whole wait (a
// hang's first seconds, or a slow answer): nothing was sent (503).
const BUILDING_HELD = /^The building server has not answered the request before this one/;
const BUILDING_UNKNOWN = /^The building server did not answer in time/;
// A central server that has not read its building's devices yet (its first
// seconds): nothing was done (503).
const BUILDING_READING = /^The building server's devices are being read/;
// A command in parts of which the building took some before one failed:
// its words say which were made and which not.
const BUILDING_PARTS = /^The building server .*[:;] forced: /;
// The server itself while it starts, stops or reloads its configuration:
// nothing is served, a few seconds later everything is again (503).
const ENGINE_BUSY = /^The engine is busy/;

// What a failed request means, in words that fit its status and what the
// answer says: a value the device cannot take (400), a right the user lacks
// (401, 403), a device or variable the server does not know (404), a
// table or graph longer than one answer gives (413), the server's own fault
// (5xx; while it reloads its configuration, said so), or no answer at all; on a central server, a
// building that refuses the central server the right, refuses the value,
// does not answer, is busy, or did not answer in time a command it may
// have carried out.
export function wordsOf(error) {
    const status = error instanceof HttpError ? error.status : 0;
    const words = error instanceof HttpError && typeof error.words === 'string' ? error.words : '';
    if (status >= 400 && BUILDING_PARTS.test(words)) return words;
    const building = status === 400 || status === 403 ? BUILDING_REFUSED.exec(words) : null;
    if (building) {
        const theirs = Number(building[1]);
        if (theirs === 401 || theirs === 403) return t(W.buildingRefusedRight);
        if (theirs === 404) return t(W.unknownThing);
        if (theirs >= 500) return t(W.serverFault, theirs);
        return t(W.refusedValue);
    }
    if (status === 503 && BUILDING_SILENT.test(words)) return t(W.buildingNoAnswer);
    if (status === 503 && BUILDING_BUSY.test(words)) return t(W.buildingBusy);
    if (status === 503 && BUILDING_HELD.test(words)) return t(W.buildingHeld);
    if (status === 503 && BUILDING_READING.test(words)) return t(W.buildingReading);
    if (status === 504 && BUILDING_UNKNOWN.test(words)) return t(W.buildingUnknown);
    if (status === 503 && ENGINE_BUSY.test(words)) return t(W.engineBusy);
    if (status === 400) return t(W.refusedValue);
    if (status === 413) return t(W.tooLong);
    if (status === 401 || status === 403) return t(W.refusedRight);
    if (status === 404) return t(W.unknownThing);
    if (status >= 500) return t(W.serverFault, status);
    return t(W.noAnswer);
}

// What a command that failed is said as: refused (the text refusedId
// around the words of its answer); not sent (notSentId) where the central
// server sent nothing to a building that did not answer, was busy or had
// not answered the request before it; or,
// where the server cannot know whether it was carried out (a building that
// did not answer in time), in those words alone, never as refused.
export function commandFailureWords(error, refusedId, notSentId = W.forcingNotSent) {
    const words = wordsOf(error);
    const said = error instanceof HttpError && typeof error.words === 'string' ? error.words : '';
    const status = error instanceof HttpError ? error.status : 0;
    if (status === 504 && BUILDING_UNKNOWN.test(said)) return words;
    if (status === 503 && [BUILDING_SILENT, BUILDING_BUSY, BUILDING_HELD, BUILDING_READING].some((r) => r.test(said))) {
        return t(notSentId, words);
    }
    return t(refusedId, words);
}

// A failed request as a message box, with what was asked for.
export function failure(error, what = '') {
    const box = el('div', 'message error');
    box.setAttribute('role', 'alert');
    box.textContent = wordsOf(error) + (what ? ` (${what})` : '');
    if (!(error instanceof HttpError)) console.error(error);
    return box;
}

// The range a numeric field may take: the document's limits, narrowed to
// what the variable's registers hold where they are known. Limits as large
// as a double's own range are no limits. whole: the variable holds whole
// numbers only.
export function rangeOf(min, max, decimals, whole = false) {
    const real = (x) => Number.isFinite(x) && Math.abs(x) < 1e300;
    return { min: real(min) ? min : -Infinity, max: real(max) ? max : Infinity,
        decimals: Number.isFinite(decimals) ? decimals : null, whole };
}

// Whether a variable holds whole numbers only, by its information (an entry
// of varInfo.json), as the server decides it: an integer value type, or a
// number whose value has no decimals (a register without a scale, a pulse
// counter). A fraction would be written cut.
const INTEGER_TYPES = new Set([0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006]);
export function takesWholeNumbers(info) {
    const type = Number(info && info.valueInfo && info.valueInfo.type);
    if (INTEGER_TYPES.has(type)) return true;
    return (type === 0x1007 || type === 0x1008) && Number(info.decimals) === 0;
}

// The range of a variable by its information (an entry of varInfo.json;
// none without one).
export function rangeOfInfo(info) {
    if (!info) return null;
    const limits = info.valueInfo || {};
    return rangeOf(Number(limits.min), Number(limits.max), Number(info.decimals), takesWholeNumbers(info));
}

// The thousands separator and the decimal point of the numbers the page
// writes (formatNumber's, the browser's own form: "65,535.5" in English).
export function separators() {
    const parts = new Intl.NumberFormat(undefined, { useGrouping: true }).formatToParts(12345.5);
    const of = (type, fallback) => (parts.find((p) => p.type === type) || { value: fallback }).value;
    return { group: of('group', ''), decimal: of('decimal', '.') };
}

const SPACES = /[\s\u00a0\u202f]/g;
const escaped = (c) => c.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// A number typed into a field, read in the form the page writes numbers:
// its thousands separator is never a decimal point, so "1,200" is 1200
// where the page writes "65,535". A separator where the page never writes
// one ("1,2", "1.200,5" in English) could mean two numbers: the text is
// refused rather than guessed. Gives { value } or { problem } ('empty',
// 'notANumber' or 'ambiguous').
export function readTyped(text) {
    const { group, decimal } = separators();
    let s = String(text === undefined || text === null ? '' : text).trim();
    if (s === '') return { problem: 'empty' };
    // A locale whose thousands separator is a space takes any space.
    if (group && group.replace(SPACES, '') === '') s = s.replace(SPACES, group);
    const g = group ? escaped(group) : null;
    const d = escaped(decimal);
    const exponent = '(?:[eE][-+]?\\d+)?';
    const plain = new RegExp(`^[-+]?(?:\\d+(?:${d}\\d*)?|${d}\\d+)${exponent}$`);
    const grouped = g ? new RegExp(`^[-+]?\\d{1,3}(?:${g}\\d{3})+(?:${d}\\d*)?${exponent}$`) : null;
    let digits = null;
    if (plain.test(s)) digits = s;
    else if (grouped && grouped.test(s)) digits = s.split(group).join('');
    if (digits !== null) {
        const value = Number(digits.replace(decimal, '.'));
        return Number.isFinite(value) ? { value } : { problem: 'notANumber' };
    }
    // Either mark where the page would not write it: a number meant in
    // another form, which the page cannot tell.
    const marks = new Set([',', '.', "'", group].filter(Boolean));
    const bare = [...marks].reduce((rest, m) => rest.split(m).join(''), s);
    if (/^[-+]?\d+(?:[eE][-+]?\d+)?$/.test(bare) && [...marks].some((m) => s.includes(m))) return { problem: 'ambiguous' };
    return { problem: 'notANumber' };
}

// The number a field's text stands for (NaN where it stands for none).
export function typedNumber(text) {
    const read = readTyped(text);
    return read.problem ? NaN : read.value;
}

// Why a value typed for a numeric field cannot be sent ('' when it can):
// not a number, a text that could mean two numbers, a number outside the
// field's range, or a fraction for a variable of whole numbers.
export function numberProblem(text, range, name = '') {
    const read = readTyped(text);
    const who = name ? name + ': ' : '';
    if (read.problem === 'ambiguous') return who + t(W.ambiguousNumber, String(text).trim(), formatNumber(1234.5, 1));
    if (read.problem) return who + t(W.notANumber);
    const x = read.value;
    if (range && (x < range.min || x > range.max)) {
        const d = range.decimals === null ? 0 : range.decimals;
        // The limits as the user would type them: whole, never cut to a
        // reading's 7 digits.
        const low = Number.isFinite(range.min) ? formatWhole(range.min, d) : '-\u221e';
        const high = Number.isFinite(range.max) ? formatWhole(range.max, d) : '\u221e';
        return t(W.outOfRange, name || '-', low, high);
    }
    if (range && range.whole && !Number.isInteger(x)) return t(W.wholeNumber, name || '-');
    return '';
}

export function say(message, text, ok) {
    message.hidden = !text;
    message.textContent = text;
    message.className = 'message ' + (ok ? 'ok' : 'error');
}

// Asks the operator to confirm a command in a dialog of the page: its
// message, the fields given (name, value, editable) and OK or Cancel.
// Resolves with the fields' values, or null when cancelled.
export function confirmDialog(title, text, fields = [], body = null) {
    return new Promise((resolve) => {
        const dialog = el('dialog', 'confirm');
        dialog.id = 'command-dialog';
        const form = el('form');
        form.method = 'dialog';
        form.appendChild(el('h3', '', title));
        if (text) form.appendChild(el('p', '', text));
        if (body) form.appendChild(body);
        const inputs = fields.map((f) => {
            const row = el('label', 'input');
            const input = el('input');
            input.value = f.value;
            input.readOnly = !f.editable;
            input.check = f.check;
            input.inputMode = 'decimal';
            input.dataset.variable = f.id;
            row.append(el('span', '', f.name), input);
            form.appendChild(row);
            return input;
        });
        const bar = el('div', 'toolbar');
        const ok = el('button', 'act', t(W.confirm));
        ok.value = 'ok';
        ok.id = 'dialog-ok';
        const cancel = el('button', 'tool', t(W.cancel));
        cancel.value = 'cancel';
        cancel.id = 'dialog-cancel';
        bar.append(ok, cancel);
        const reason = el('p', 'message error');
        reason.id = 'dialog-reason';
        reason.setAttribute('role', 'alert');
        reason.hidden = true;
        ok.addEventListener('click', (event) => {
            const problems = inputs.map((i) => (i.check && !i.readOnly ? i.check(i.value) : '')).filter(Boolean);
            if (!problems.length) return;
            event.preventDefault();
            say(reason, problems.join(' '), false);
        });
        form.append(reason, bar);
        dialog.appendChild(form);
        dialog.addEventListener('close', () => {
            dialog.remove();
            resolve(dialog.returnValue === 'ok' ? inputs.map((i) => i.value.trim()) : null);
        });
        document.body.appendChild(dialog);
        dialog.showModal();
    });
}


export function escapeXml(text) {
    return String(text).replace(/[<>&'"]/g, (c) => `&#${c.charCodeAt(0)};`);
}
