// The services of the server, asked as the signed-in user. The browser
// signs every request in with its own Digest login: the client never sees
// or keeps a password.

// words: the first line of the answer's text, which says why (the page
// keeps its own texts and only chooses among them by it).
export class HttpError extends Error {
    constructor(status, path, words = '') {
        super(`HTTP ${status} for ${path}`);
        this.status = status;
        this.path = path;
        this.words = words;
    }
}

// How many values requests the client has sent (the live pages send one a
// refresh); read by whoever measures the client.
export const counters = { values: 0, requests: 0, refreshes: 0 };

// Whether the browser's login holds. Every read of the client needs only
// the login, so a read refused 401 means that none holds (the browser had
// none, or its login window was cancelled): from then on the client asks
// nothing more, so that the browser does not ask for a login again and
// again, until the user asks to sign in again (a reload). A command, or a
// read of a page that needs a right of its own (asked with `right`), that
// is refused is a refusal of that right only; but a browser whose login
// window was cancelled at that refusal may have dropped its login, so the
// next request first asks once whether the login still holds, and the
// others wait for that one answer.
export const session = { signedIn: true };
let checking = null;
let unsure = false;

// Called once when the login stops holding; the browser may then sign in as
// another user, so what was known of the user's rights is forgotten.
export const refusals = new Set();

function signedOut() {
    if (!session.signedIn) return;
    session.signedIn = false;
    for (const listener of refusals) listener();
}

async function loginHolds() {
    if (!checking) {
        checking = fetch('/services/html5Api/status.json', { credentials: 'same-origin', cache: 'no-store' })
            .then((answer) => { if (answer.status === 401) signedOut(); }, () => {})
            .finally(() => { unsure = false; checking = null; });
    }
    return checking;
}

// How long a request waits for its whole answer before the client says
// there was none: a command, or a read of a page that needs a right of its
// own (which a central server hands on to a building that may not answer),
// a few seconds; any other read longer, as a long period of records takes
// a small box a while.
export const PATIENCE_MS = { command: 10000, read: 30000 };

async function ask(path, options = {}, right = false) {
    if (unsure) await loginHolds();
    if (!session.signedIn) throw new HttpError(401, path);
    counters.requests++;
    if (path.startsWith('html5Api/values.json') || path.startsWith('devices/deviceState.xml')) counters.values++;
    const patience = new AbortController();
    const timer = setTimeout(() => patience.abort(), right || options.method ? PATIENCE_MS.command : PATIENCE_MS.read);
    let answer;
    let text;
    try {
        answer = await fetch('/services/' + path, { credentials: 'same-origin', cache: 'no-store', ...options,
            signal: patience.signal });
        text = await answer.text();
    } catch (e) {
        throw new HttpError(0, path);
    } finally {
        clearTimeout(timer);
    }
    if (answer.status === 401) {
        if (right || options.method) unsure = true;
        else signedOut();
    }
    if (!answer.ok) throw new HttpError(answer.status, path, String(text || '').split('\n')[0].trim());
    return text;
}

export async function getText(path) {
    return ask(path);
}

export async function getJson(path) {
    const text = await ask(path);
    return text.trim() ? JSON.parse(text) : null;
}

// A read of a page that needs a right besides the login (a forcing or a
// set-up page) passes right: its refusal leaves the session as it was.
export async function getXml(path, right = false) {
    return xmlOf(await ask(path, {}, right), path).documentElement;
}

// The XML document of an answer's text; a text that is none is an error.
export function xmlOf(text, path) {
    const doc = new DOMParser().parseFromString(text, 'application/xml');
    if (doc.getElementsByTagName('parsererror').length) throw new HttpError(-1, path);
    return doc;
}

export async function putJson(path, body) {
    return ask(path, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
}

export async function putXml(path, body) {
    return ask(path, { method: 'PUT', headers: { 'Content-Type': 'text/xml; charset=utf-8' },
        body: '<?xml version="1.0" encoding="UTF-8"?>' + body });
}

// A query text of the pairs (a value that is an array repeats its name).
export function query(pairs) {
    const parts = [];
    for (const [name, value] of Object.entries(pairs)) {
        if (value === undefined || value === null) continue;
        for (const one of Array.isArray(value) ? value : [value])
            parts.push(encodeURIComponent(name) + '=' + encodeURIComponent(one));
    }
    return parts.join('&');
}

// The children of an element with the name, or its first one.
export function kids(element, name) {
    const out = [];
    if (!element) return out;
    for (const child of element.children) if (!name || child.tagName === name) out.push(child);
    return out;
}

export function kid(element, name) {
    if (!element) return null;
    for (const child of element.children) if (child.tagName === name) return child;
    return null;
}

export function kidText(element, name, fallback = '') {
    const child = kid(element, name);
    return child ? child.textContent : fallback;
}

// A JSON member that may be one object or an array of them, as an array.
export function list(value) {
    if (value === undefined || value === null || value === '') return [];
    return Array.isArray(value) ? value : [value];
}
