// The logger's table and graph of the chosen variables and period. A
// period that holds now takes the new records as they are stored: the page
// asks for its document again at the storing period of its records.
import { getJson, getText, getXml, query, list, kidText, HttpError } from '../api.js';
import { loadTexts, textIdsOf, t, W, readNumber } from '../lang.js';
import { drawToolbar, drawTable, drawGraph, drawDateChoice, periodOf, periodWords, readGraph, askedPeriod } from '../logger.js';
import { el, link, failure } from '../kit.js';
import { main, setCrumbs, setTitle, go, shownNames, historyBeingCopied, answersStatus } from '../shell.js';

export async function loggerPage(kind, params) {
    const pairs = {};
    for (const [k, v] of params) {
        if (k === 'var') (pairs.var = pairs.var || []).push(v);
        else pairs[k] = v;
    }
    // A begin and an end typed into the address without a grouping are a
    // period of the user's, asked as typed: the server would group them in
    // its default week (a second title of the week, the day input on its
    // first day, its rows dated by weekday).
    if (!pairs.groupBy && askedPeriod(pairs)) pairs.groupBy = 'USER';
    const path = `logger/${kind}.xml?` + query(pairs);
    // A graph's points are read from its text by the logger's own reader:
    // a node a value would take the browser seconds for a large answer.
    const read = async () => (kind === 'graph' ? readGraph(await getText(path), path) : getXml(path));
    // A document the server refuses (too long for one answer, or any other
    // refusal) is said above the page's own toolbar, asked alone, so that
    // a longer record period or a shorter span is chosen there.
    let refused = null;
    let doc;
    try {
        doc = await read();
    } catch (e) {
        if (!(e instanceof HttpError) || e.status <= 0) throw e;
        refused = e;
        const info = ['TOOLBAR', kind === 'table' ? 'TABLEINFO' : 'GRAPHINFO'];
        doc = await getXml(`logger/${kind}.xml?` + query({ ...pairs, info })).catch(() => null);
        if (!doc) throw e;
    }
    await loadTexts(textIdsOf(doc));
    const what = t(kind === 'table' ? W.table : W.graph);
    // A variable's device is the name before its last dot, as the device
    // pages name it ("SiteA.Meter" of a central's "SiteA.Meter.EA").
    const deviceOf = (v) => v.slice(0, Math.max(0, v.lastIndexOf('.')));
    const owners = [...new Set((pairs.var || []).map(deviceOf).filter(Boolean))];
    const shown = await shownNames(owners);
    const devices = [...shown.values()];
    setCrumbs(link('#/', t(W.site)), ...devices, what);
    // A period typed in the address is named as typed, not as the
    // grouping's period that holds it.
    const asked = askedPeriod(pairs);
    setTitle(what, devices.join(', '), periodWords(asked || periodOf(doc)));
    // The page's own choices stay in its address: the toolbar and the date
    // input lead to a new address, so Back, a reload and a bookmark keep them.
    const toolbar = drawToolbar(doc, (next) => go(kind, next));
    toolbar.appendChild(drawDateChoice(doc, pairs, (next) => go(kind, next)));
    const other = el('button', 'tool', t(kind === 'table' ? W.graph : W.table));
    other.type = 'button';
    other.addEventListener('click', () => go(kind === 'table' ? 'graph' : 'table', pairs));
    toolbar.appendChild(other);
    if (refused) {
        main.replaceChildren(failure(refused), toolbar);
        return { stop() {} };
    }
    const state = { hidden: new Set(), windows: new Map() };
    const width = Math.max(320, Math.min(main.clientWidth || 1000, 1200));
    let body = kind === 'table' ? drawTable(doc, asked) : drawGraph(doc, width, state, asked);
    // A device whose records are still being copied from its building says
    // so above the table or graph: what it shows may lack the newest ones.
    const notice = el('p', 'message history-coming');
    notice.id = 'history-coming';
    notice.setAttribute('role', 'status');
    notice.hidden = true;
    // Where the table or graph holds no record, a building's device whose
    // copy has not reached this far, or whose building does not answer, is
    // said so: its records may be on the building, not copied here yet.
    // The table's or graph's own answer says when its period may hold
    // records the server has not copied yet: said from its first drawing
    // on, before the device's state is asked.
    let away = false;
    let coming = false;
    const notCopied = () => doc && kidText(doc, 'notCopied') === 'T';
    const sayEmpty = () => {
        const words = coming ? t(W.notCopiedYet) : away ? t(W.buildingUnread) : notCopied() ? t(W.notCopiedYet) : '';
        if (!words) return;
        for (const none of body.querySelectorAll('#no-records, .no-records')) none.textContent = words;
    };
    const checkHistory = async () => {
        const copying = [];
        for (const device of owners) if (await historyBeingCopied(device)) copying.push(device);
        notice.textContent = copying.length ? t(W.historyComing, copying.join(', ')) : '';
        notice.hidden = !copying.length;
        away = false;
        for (const device of owners) if (!copying.length && await buildingAway(device)) away = true;
        return copying.length > 0;
    };
    await loadTexts([W.notCopiedYet, W.buildingUnread]);
    sayEmpty();
    main.replaceChildren(toolbar, notice, body);
    coming = await checkHistory();
    sayEmpty();

    // A building's device whose table or graph holds no record is asked
    // again: its central may begin copying that span
    // after the page was drawn (a central just started, a building back
    // from a pause), and its records then come without a reload.
    const mirrored = owners.some((device) => device.indexOf('.') > 0);
    const awaited = () => mirrored && body.querySelector('#no-records, .no-records') !== null;
    let stopped = false;
    let timer = null;
    const period = periodOf(doc);
    const storing = Math.min(...[...doc.getElementsByTagName('subset')].map((s) => Number(kidText(s, 'period', '0')))
        .filter((p) => p > 0), Number(pairs.period) > 0 ? Number(pairs.period) : Infinity);
    const live = () => period && period.begin.getTime() <= Date.now() && Date.now() < period.end.getTime();
    // At the storing period, at least every 5 s and at most every 5 minutes.
    const pace = Math.max(5000, Math.min(300000, Number.isFinite(storing) ? storing * 1000 : 60000));
    // While a building's records are awaited (copied, or its building away),
    // every 5 s, whatever the records' own period. A period the server has
    // not copied all of, its copy caught up (the building's newest records
    // come with its next download), is asked again at the records' pace.
    const waiting = () => coming || away || awaited();
    const nextRound = () => (waiting() ? 5000 : pace);
    const refresh = async () => {
        try {
            const fresh = await read();
            if (stopped) return;
            await loadTexts(textIdsOf(fresh));
            doc = fresh;
            const scroll = body.querySelector('.scroll');
            const top = scroll ? scroll.scrollTop : 0;
            const next = kind === 'table' ? drawTable(doc, asked) : drawGraph(doc, width, state, asked);
            body.replaceWith(next);
            body = next;
            sayEmpty();
            const again = body.querySelector('.scroll');
            if (again) again.scrollTop = top;
            body.dataset.refreshed = String(Date.now());
        } catch (e) { /* the next round tries again */ }
        if ((waiting() || notCopied()) && !stopped) coming = await checkHistory();
        sayEmpty();
        if (!stopped && (live() || waiting() || notCopied())) timer = setTimeout(refresh, nextRound());
    };
    if (live() || waiting() || notCopied()) timer = setTimeout(refresh, nextRound());
    return { stop() { stopped = true; clearTimeout(timer); } };
}

// Whether the device is a building's, mirrored by this central server
// ("<building>.<device>"), whose building does not answer now: the
// building's own status (its driver's STATUS) says it.
async function buildingAway(device) {
    const dot = device.indexOf('.');
    if (dot <= 0) return false;
    const statusId = `${device.slice(0, dot)}.STATUS`;
    const now = await getJson('html5Api/values.json?' + query({ var: statusId })).catch(() => null);
    const read = list(now && now.values && now.values.variable).find((v) => v && v.id === statusId);
    if (!read || read.value === undefined) return false;
    return !answersStatus(readNumber(read.value));
}
