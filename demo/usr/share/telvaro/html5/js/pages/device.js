// A device's views, live: one values request a refresh.
import { getJson, getXml, query, list, kid, kids, kidText, counters, HttpError, session } from '../api.js';
import { loadTexts, textIdsOf, textOf, t, W, jsonText, unitText, formatQuantity, formatDate, readNumber, isReading, hasPrefix } from '../lang.js';
import { ViewRenderer, scaleOfRange } from '../view.js';
import { el, link, wordsOf } from '../kit.js';
import { main, setCrumbs, setTitle, statusWords, statusBadge, treeBadge, go, learnRights, rights, showEventCount, historyBeingCopied, answersStatus, devicesInformation } from '../shell.js';
import { allowKnown, runCommand } from '../commands.js';

// ---- a device ----------------------------------------------------------

export async function devicePage(id, params) {
    const [info, varInfo] = await Promise.all([
        devicesInformation(id),
        getJson('html5Api/varInfo.json?' + query({ id })),
    ]);
    const described = list(info && info.devices && info.devices.device)[0];
    const device = described || { id, name: id };
    const views = list(device.views && device.views.view);
    learnRights(id, device);
    await loadTexts(textIdsOf(info));
    const chosen = params.get('view') || (views.find((v) => v.id === 'TEXT') || views[0] || {}).id || 'TEXT';
    setCrumbs(link('#/', t(W.site)), device.name);
    const viewName = (views.find((v) => v.id === chosen) || {}).text;
    // The page first, then its device, as every page's title reads.
    setTitle(viewName ? jsonText(viewName) : '', device.name);

    const vars = new Map();
    for (const v of list(varInfo && varInfo.varInfo)) vars.set(v.idEx, v);
    // The power of ten a value the view shows in other units (its factor)
    // is drawn in: the factor, where the variable's unit has a prefix for it
    // (mA as A, W as kW), else none. Its text, its zones and its bar's scale
    // all take the value in that unit.
    const shift = (vid, factor = 0) => {
        const v = vars.get(vid);
        const own = v ? Number(v.unitsFactor) || 0 : 0;
        return v && factor && hasPrefix(own - factor) && unitText(v.measureUnits, own - factor) ? factor : 0;
    };
    const format = (vid, entry, decimals, factor = 0) => {
        if (!entry) return '-';
        if (entry.text !== undefined) return entry.text;
        const v = vars.get(vid);
        if (v && v.measureUnits === '#DATETIME') return formatDate(entry.raw);
        // The view's decimals; the variable information's where the view
        // gives none. A value the view shows in other units is shown in
        // them, its prefix saying so.
        const d = Number.isFinite(decimals) ? decimals : v ? Number(v.decimals) : undefined;
        const own = v ? Number(v.unitsFactor) || 0 : 0;
        const by = shift(vid, factor);
        const x = by && isReading(entry.value) ? entry.value * Math.pow(10, by) : entry.value;
        return formatQuantity(x, d, v ? unitText(v.measureUnits, own - by) : '');
    };
    // The words of an enumerated variable's values, its information's
    // options (an indicator shows them where its view gives no words).
    const options = await optionWords(vars);
    const states = (vid, x) => (options.get(vid) && options.get(vid).get(x)) || '';
    // The units the variables show, which a label need not repeat.
    const units = new Set([...vars.values()].map((v) => unitText(v.measureUnits, Number(v.unitsFactor))).filter(Boolean));
    // A variable's scale where its view gives none: its information's range.
    const limits = (vid) => scaleOfRange(vars.get(vid) && vars.get(vid).valueInfo);

    const head = el('div', 'devhead');
    head.appendChild(el('h2', '', device.name));
    const badge = el('span', 'statusholder');
    badge.id = 'device-status';
    badge.appendChild(statusBadge(NaN));
    head.appendChild(badge);
    const when = el('span', 'when');
    when.id = 'last-reading';
    head.appendChild(when);
    // After the status and the time of the last reading: a mirrored device
    // whose history its central server is still copying says so.
    const copying = el('span', 'historycopy');
    copying.id = 'history-copy';
    head.appendChild(copying);
    const nav = el('nav', 'viewtabs');
    for (const v of views) {
        const a = link(`#/device/${encodeURIComponent(id)}?view=${encodeURIComponent(v.id)}`, jsonText(v.text) || v.id);
        if (v.id === chosen) a.setAttribute('aria-current', 'page');
        nav.appendChild(a);
    }
    nav.appendChild(link('#/select/' + encodeURIComponent(id), t(W.table) + ' / ' + t(W.graph)));
    // The forcing page only for a user who may force the device, and only
    // where the device has a variable to force.
    const forceable = [...vars.values()].some((v) => v.hasForced === 'T');
    if (rights.force.has(id) && forceable) nav.appendChild(link('#/force/' + encodeURIComponent(id), t(W.forcing)));
    head.appendChild(nav);

    // The view document; its millimetres are drawn as CSS millimetres.
    let doc;
    const viewPath = 'devices/varsViewer.xml?' + query({ id, type: chosen, cxDpi: 96, cyDpi: 96, fontHeight: 13 });
    try {
        doc = await getXml(viewPath);
    } catch (e) {
        // A view the server cannot give now: a mirrored device's view its
        // central server was never given, while the building does not
        // answer (said so in words), or a described device's missing view
        // while the device does not answer. The page says so with the
        // device's status, and draws the view once it comes.
        const awaited = e instanceof HttpError && (viewComes(e) || (e.status === 404 && described))
            ? await viewAwaited(id, head, badge, viewPath, viewComes(e)) : null;
        if (!awaited) throw e;
        return awaited;
    }
    await loadTexts(textIdsOf(doc));
    const message = el('div', 'message');
    message.id = 'command-message';
    message.setAttribute('role', 'status');
    message.hidden = true;
    // The sheet chosen in each tab of the view stays in the page's address
    // ("sheet=1,0": the first tab shows its second sheet), without drawing
    // the page again.
    const kept = (params.get('sheet') || '').split(',').map((x) => (/^\d+$/.test(x) ? Number(x) : undefined));
    const sheets = {
        get: (n) => kept[n],
        set: (n, i) => {
            kept[n] = i;
            const q = new URLSearchParams(params);
            q.set('view', chosen);
            q.set('sheet', Array.from(kept, (x) => (x === undefined ? '' : String(x))).join(','));
            history.replaceState(null, '', `#/device/${encodeURIComponent(id)}?${q}`);
        },
    };
    // Whether a variable keeps records (one of another device may).
    const keepsRecords = (vid) => !vid.startsWith(device.name + '.') || (vars.get(vid) && vars.get(vid).hasLogger === 'T');
    const renderer = new ViewRenderer({ format, shift, statusWords, units, limits, states, navigate: go, canAct: false, sheets,
        keepsRecords, act: (command) => runCommand(id, command, message, vars) });
    const drawn = renderer.render(doc);
    if (renderer.unknown.length) console.warn('unknown widget kinds', renderer.unknown);
    allowKnown(renderer, id);
    main.replaceChildren(head, message, drawn);
    main.dataset.kinds = [...renderer.kinds].join(' ');
    main.dataset.unknown = renderer.unknown.join(' ');

    // One values request a refresh, at the pace the device is read. The
    // values carry the name of the device's driver, which its information
    // may show otherwise: a calculated group's values are "R$CAL_Site.E"
    // where its information names it "Site".
    const statusInfo = [...vars.values()].find((v) => v.id === 'STATUS' && /\.STATUS$/.test(v.idEx || ''));
    const valueName = statusInfo ? statusInfo.idEx.slice(0, -'.STATUS'.length) : device.name;
    const statusId = `${valueName}.STATUS`;
    let stopped = false;
    let timer = null;
    let lastStamp = null;
    let lastChange = Date.now();
    let pace = 2000;
    // A view that shows states the model works out beside its variables (a
    // relay's channel lights) is fed by the device's whole state, which
    // holds them with every value; any other by values.json. Where the first
    // values lack variables the view shows, the next refresh asks the whole
    // state once and keeps to it if it holds them.
    let source = 'values';
    let missing = null;
    // A server that does not answer is said to, with the time of its last
    // answer; the page's commands wait for it to answer again, and the
    // header keeps no counts it can no longer vouch for.
    const silence = el('div', 'message error');
    silence.id = 'server-silent';
    silence.setAttribute('role', 'alert');
    silence.hidden = true;
    main.insertBefore(silence, message);
    let lastAnswer = null;
    // Whether the last status read said the device answers (null before one).
    let answeredBefore = null;
    const silent = (error) => {
        const was = !silence.hidden;
        silence.hidden = !error;
        if (error) {
            silence.textContent = wordsOf(error) + (lastAnswer ? ' ' + t(W.lastAnswer, formatDate(new Date(lastAnswer))) : '');
            if (!was) {
                for (const c of main.querySelectorAll('button:not(.tab), input, select, textarea')) {
                    c.dataset.silentWas = String(c.disabled);
                    c.disabled = true;
                }
                for (const a of nav.querySelectorAll('a')) a.setAttribute('aria-disabled', 'true');
                showEventCount(null);
            }
        } else if (was) {
            for (const c of main.querySelectorAll('[data-silent-was]')) {
                c.disabled = c.dataset.silentWas === 'true';
                delete c.dataset.silentWas;
            }
            for (const a of nav.querySelectorAll('a')) a.removeAttribute('aria-disabled');
            getJson('html5Api/status.json').then(showEventCount, () => {});
        }
    };
    // A request the server leaves unanswered counts as no answer.
    const answered = (request) => {
        let wait = null;
        const late = new Promise((_, no) => { wait = setTimeout(() => no(new HttpError(0, 'values')), 15000); });
        return Promise.race([request, late]).finally(() => clearTimeout(wait));
    };
    const refresh = async () => {
        counters.refreshes++;
        let values = new Map();
        let failed = null;
        try {
            if (source !== 'values') {
                values = await answered(stateValues(id));
                if (source === 'probe') source = missing.some((v) => values.has(v)) ? 'state' : 'values';
                // A central server's state of a building's device says a
                // download runs (129) while it copies the device's history:
                // the page's status is the device's own STATUS, as its
                // values give it, and the copy is said at the page's head.
                const state = values.get(statusId);
                if (state && state.value === HISTORY_COPIED) {
                    const own = await answered(getJson('html5Api/values.json?' + query({ var: statusId })));
                    const read = list(own && own.values && own.values.variable).find((v) => v && v.id === statusId);
                    if (read && read.value !== undefined) values.set(statusId, { value: readNumber(read.value), raw: read.value });
                }
            } else {
                const answer = await answered(getJson('html5Api/values.json?' + query({ id })));
                for (const v of list(answer && answer.values && answer.values.variable)) {
                    if (v.textValue !== undefined) values.set(v.id, { text: v.textValue });
                    else values.set(v.id, { value: readNumber(v.value), raw: v.value });
                }
                if (missing === null && values.size) {
                    missing = renderer.variables().filter((v) => !v.startsWith('@') && !values.has(v));
                    if (missing.length) source = 'probe';
                }
            }
        } catch (e) {
            // Without a login the sign-in notice shows and the refreshes stop.
            if (!session.signedIn) return;
            failed = e;
        }
        if (stopped) return;
        if (!failed) lastAnswer = Date.now();
        silent(failed);
        const status = values.get(statusId);
        const code = status ? status.value : NaN;
        const reachable = answers(code);
        // The device answers again after a status that said it did not, on
        // this page or on a drawing of it just before (the page is drawn
        // anew when the server's status text changes, as it does when a
        // building comes back).
        if (failed || (Number.isFinite(code) && !reachable)) unansweredAt.set(id, Date.now());
        if (!failed && Number.isFinite(code)) {
            const lately = answeredBefore === null && Date.now() - (unansweredAt.get(id) || -Infinity) < 60000;
            if (reachable && (answeredBefore === false || lately)) answeredAgain();
            answeredBefore = reachable;
        }
        // A device out of reach shows no figure it does not have now; the
        // time of its last reading stays.
        const stampId = `${valueName}.VDTTM`;
        if (!reachable) for (const [k, v] of values) if (k !== statusId && k !== stampId && v.value !== undefined) values.set(k, {});
        values.set('@STATUS', status || {});
        renderer.update(values);
        badge.replaceChildren(statusBadge(code));
        const stamp = values.get(stampId);
        const now = Date.now();
        if (stamp && stamp.raw !== lastStamp) {
            if (lastStamp !== null) pace = Math.max(1000, Math.min(10000, now - lastChange));
            lastStamp = stamp.raw;
            lastChange = now;
        }
        if (!failed) when.textContent = stamp && stamp.raw ? `${t(W.lastReading)}: ${formatDate(stamp.raw)}` : '';
        timer = setTimeout(refresh, failed ? Math.min(pace, 2000) : pace);
    };
    // A building's device whose records its central server is still copying
    // has the status of a running download (129) in its own state, where its
    // values give the building's status (a local device downloading its
    // files has 129 in both): asked once, and while it says so every 10 s,
    // until the copy has caught up.
    // Asked again every 2 s over the next half minute whenever the device
    // answers after it did not: a building back after a pause, a kill or a
    // refusal has its central copy what it missed, and a central started
    // while the building was away copies its history from the building's
    // first answer, while this page stays open. Its first download may come
    // a while after that answer (the central reads the building's tree and
    // values first, on a busy box for many seconds), and a building's device
    // is asked every 5 s besides, so that a copy begun at any time is said:
    // a page drawn while its central had not yet told the building away
    // sees no answer come back.
    const building = id.indexOf('.') > 0;
    let copyTimer = null;
    let copyRound = 0;
    const checkCopy = async (retries = 0, round = ++copyRound) => {
        const behind = await historyBeingCopied(id, statusId);
        if (stopped || round !== copyRound) return;
        copying.textContent = behind === 'waiting' ? t(W.historyCopyWaiting) : behind ? t(W.historyCopyDevice) : '';
        if (retries > 0) copyTimer = setTimeout(() => checkCopy(retries - 1, round), 2000);
        else if (behind) copyTimer = setTimeout(() => checkCopy(0, round), building ? 5000 : 10000);
        else if (building) copyTimer = setTimeout(() => checkCopy(0, round), 5000);
    };
    const answeredAgain = () => {
        clearTimeout(copyTimer);
        checkCopy(15);
    };
    // A page drawn before the server knew the device's information (a
    // central server that had not read its building yet) asks for it again
    // while it shows none, and is drawn anew, with its views, once it comes.
    let infoTimer = null;
    const awaitInfo = async () => {
        const now = await getJson('html5Api/devicesInfo.json?' + query({ id })).catch(() => null);
        if (stopped) return;
        const known = list(now && now.devices && now.devices.device)[0];
        if (known) {
            window.dispatchEvent(new HashChangeEvent('hashchange'));
            return;
        }
        infoTimer = setTimeout(awaitInfo, 2000);
    };
    if (!described) infoTimer = setTimeout(awaitInfo, 2000);
    await refresh();
    // Looked for at once, unless the first refresh found the device back.
    if (!copyRound) checkCopy();
    return { stop() { stopped = true; clearTimeout(timer); clearTimeout(copyTimer); clearTimeout(infoTimer); } };
}

// Whether a status says the device answers.
const answers = answersStatus;

// When a device page last saw its device not answering (or its server
// not answering at all), by device: a drawing made when it answers again
// takes over from the one before it.
const unansweredAt = new Map();

// The status of a running download (129).
const HISTORY_COPIED = 129;

// The pictures of the status tree that say a device does not answer: out
// of reach, its server refusing the central's login, or not reached yet
// since the central started.
const UNANSWERED = new Set(['STATUS_TIMEOUT', 'STATUS_BADCONNECTION', 'STATUS_REFUSED', 'STATUS_NOINIT']);

// A central server's answer for a view of a building's device it was never
// given while the building does not answer.
const VIEW_COMES = /^This view comes when the building server answers/;
const viewComes = (e) => e instanceof HttpError && e.status === 503 && VIEW_COMES.test(e.words);

// The page of a device whose view cannot be had while it does not answer:
// its head, its status as the status tree gives it (a mirrored device need
// not list a status variable of its own) and words that say the view comes
// once it answers. The view is asked again every 2 s, whatever the state
// the device is in, and the page drawn again once it comes (or once the
// device answers without it: the view is then truly missing). Null where
// the server did not say the view comes and the device answers.
async function viewAwaited(id, head, badge, viewPath, comes) {
    const pictureNow = async () => {
        const tree = await getJson('html5Api/devicesStatus.json').catch(() => null);
        const find = (nodes) => {
            for (const node of list(nodes)) {
                if (typeof node !== 'object') continue;
                if (node.id === id) return node;
                const inner = node.device && find(node.device);
                if (inner) return inner;
            }
            return null;
        };
        const node = find(tree && tree.statusTree && tree.statusTree.root && tree.statusTree.root.device);
        return node && typeof node.imageId === 'string' ? node.imageId : '';
    };
    const picture = await pictureNow();
    if (!comes && !UNANSWERED.has(picture)) return null;
    await loadTexts([W.viewAwaited]);
    if (picture) badge.replaceChildren(treeBadge(picture));
    const note = el('div', 'message');
    note.id = 'view-awaited';
    note.setAttribute('role', 'status');
    note.textContent = t(W.viewAwaited);
    main.replaceChildren(head, note);
    let stopped = false;
    let timer = null;
    const look = async () => {
        const [view, now] = await Promise.all([getXml(viewPath).then(() => null, (e) => e), pictureNow()]);
        if (stopped) return;
        // Drawn anew once the view comes, or once the server no longer
        // says it comes while the device answers (its own answer holds).
        const waits = view && (viewComes(view) || !(view instanceof HttpError) || view.status === 0 ||
            (view.status === 404 && (!now || UNANSWERED.has(now))));
        if (!waits) {
            window.dispatchEvent(new HashChangeEvent('hashchange'));
            return;
        }
        if (now) badge.replaceChildren(treeBadge(now));
        timer = setTimeout(look, 2000);
    };
    timer = setTimeout(look, 2000);
    return { stop() { stopped = true; clearTimeout(timer); } };
}

// Each enumerated variable's words by value: its options' texts, written
// as escaped text elements ("&lt;textId&gt;IDS_00607&lt;/textId&gt;").
async function optionWords(vars) {
    const parsed = [];
    for (const [vid, v] of vars) {
        for (const o of list(v.valueInfo && v.valueInfo.options)) {
            const xml = new DOMParser().parseFromString(`<x>${o.xmlValue || ''}</x>`, 'application/xml').documentElement.textContent;
            const text = new DOMParser().parseFromString(`<text>${xml}</text>`, 'application/xml').documentElement;
            if (text.getElementsByTagName('parsererror').length) continue;
            parsed.push([vid, Number(o.value), text]);
        }
    }
    await loadTexts(parsed.flatMap(([, , text]) => textIdsOf(text)));
    const out = new Map();
    for (const [vid, value, text] of parsed) {
        const words = textOf(text).trim();
        if (!words) continue;
        if (!out.has(vid)) out.set(vid, new Map());
        out.get(vid).set(value, words);
    }
    return out;
}

// The device's whole state (devices/deviceState.xml, type ALL): each
// variable's value as values.json gives it, and the states its model works
// out for its views.
async function stateValues(id) {
    const doc = await getXml('devices/deviceState.xml?' + query({ id, type: 'ALL' }));
    const values = new Map();
    for (const v of kids(doc, 'variable')) {
        const text = kid(v, 'text');
        const number = kid(text, 'textValue');
        const date = kid(text, 'textDate');
        if (number) values.set(kidText(v, 'id'), { value: readNumber(kidText(number, 'value')), raw: kidText(number, 'value') });
        else if (date) values.set(kidText(v, 'id'), { value: readNumber(kidText(date, 'date')), raw: kidText(date, 'date') });
        else if (kidText(text, 'textStr').trim() === '-') values.set(kidText(v, 'id'), { value: NaN, raw: '-' });
        else values.set(kidText(v, 'id'), { text: textOf(text) });
    }
    return values;
}
