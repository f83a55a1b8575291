// The events page: the active events, the events waiting for (or given)
// an acknowledgement with their acknowledgement for a user who holds the
// right, and the history the server recorded over a chosen period.
//   #/events?from=YYYY-MM-DD&to=YYYY-MM-DD
// It speaks only the event services of the HTML5 API: eventsActived.json,
// eventsNotified.json, eventsRecords.json and eventsAcknowledge.json.
import { getJson, putJson, query, list, HttpError } from '../api.js';
import { loadTexts, t, W, formatDate, parseStamp, stampOf, siteClock, siteMidnight } from '../lang.js';
import { el, buildingMark, wordsOf, failure } from '../kit.js';
import { showEventCount, statusBadge } from '../shell.js';

// The page's own words, by their ids in the language tables.
export const E = {
    events: 64201, acknowledge: 64202, acknowledged: 64203, history: 64204, from: 64205, to: 64206,
    show: 64207, activated: 64208, deactivated: 64209, noRecords: 64210, notAcknowledged: 64211,
    mayNotAcknowledge: 64212, badPeriod: 64213, group: 64303,
    unreadNoAnswer: 64405, unreadRefused: 64406, unreadFailed: 64407, unreadEvent: 64411,
};

function useStyle() {
    if (document.getElementById('events-style')) return;
    const css = document.createElement('link');
    css.id = 'events-style';
    css.rel = 'stylesheet';
    css.href = 'events.css';
    document.head.appendChild(css);
}

// A day of a date input ("YYYY-MM-DD") as the start of that day of the
// site (its midnight), null when it is none.
function dayOf(text) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text || '');
    if (!m) return null;
    const check = new Date(Date.UTC(+m[1], +m[2] - 1, +m[3]));
    return check.getUTCDate() !== +m[3] ? null : new Date(siteMidnight(+m[1], +m[2], +m[3]));
}

function inputDay(d) {
    const p = (n, w = 2) => String(n).padStart(w, '0');
    const c = siteClock(d.getTime());
    return `${p(c.year, 4)}-${p(c.month)}-${p(c.day)}`;
}

// The midnight of the site's day after the one d starts.
function nextDay(d) {
    const c = siteClock(d.getTime());
    return new Date(siteMidnight(c.year, c.month, c.day, 1));
}

function text(v) {
    return typeof v === 'string' ? v : '';
}

function when(label, date) {
    const span = el('span', 'when');
    span.append(el('span', 'whenlabel', label + ' '), el('time', '', formatDate(date)));
    return span;
}

function eventItem(e) {
    const li = el('li', 'event');
    li.dataset.event = text(e.id);
    const building = buildingMark(e);
    if (building) li.appendChild(building);
    // A building that does not answer the central (out of reach, refusing
    // its login): its occurrence is listed as last known, beside the
    // building's status.
    const reach = parseInt(text(e.buildingStatus), 10);
    if (building && Number.isFinite(reach)) {
        const badge = statusBadge(reach);
        badge.classList.add('building-reach');
        li.appendChild(badge);
    }
    li.appendChild(el('strong', '', text(e.name)));
    if (text(e.description)) li.appendChild(el('span', 'eventtext', ' ' + text(e.description)));
    return li;
}

function activeList(data) {
    const ul = el('ul', 'eventlist');
    ul.id = 'events-active';
    for (const e of list(data && data.activedEvents && data.activedEvents.event)) {
        if (typeof e !== 'object') continue;
        const li = eventItem(e);
        const since = parseStamp(e.dateTime);
        if (since) li.appendChild(when(t(E.activated), since));
        ul.appendChild(li);
    }
    if (!ul.children.length) ul.appendChild(el('li', 'none', t(W.none)));
    return ul;
}

// The notified events: each occurrence with its dates, and the button that
// acknowledges it where the server says the user may.
function notifiedList(data, acknowledge) {
    const ul = el('ul', 'eventlist');
    ul.id = 'events-notified';
    for (const e of list(data && data.notifiedEvents && data.notifiedEvents.event)) {
        if (typeof e !== 'object') continue;
        const li = eventItem(e);
        const on = parseStamp(e.dateTime);
        const ack = parseStamp(e.ackDateTime);
        const off = parseStamp(e.disableDateTime);
        if (on) li.appendChild(when(t(E.activated), on));
        if (off) li.appendChild(when(t(E.deactivated), off));
        li.dataset.acknowledged = ack ? 'T' : 'F';
        if (ack) li.appendChild(when(t(E.acknowledged), ack));
        else if (e.canAcknowledge === 'T') {
            const b = el('button', 'act ack', t(E.acknowledge));
            b.type = 'button';
            b.addEventListener('click', () => acknowledge(text(e.id), b));
            li.appendChild(b);
        } else li.appendChild(el('span', 'note', t(E.mayNotAcknowledge)));
        ul.appendChild(li);
    }
    if (!ul.children.length) ul.appendChild(el('li', 'none', t(W.none)));
    return ul;
}

// The groups of each event by its name, from the events information the
// user may see: their names, which say what kind of event it is.
function groupsByEvent(info) {
    const root = info && info.systemEvents;
    const names = new Map(list(root && root.eventsGroups && root.eventsGroups.eventsGroup)
        .filter((g) => g && typeof g === 'object').map((g) => [text(g.id), text(g.name) || text(g.id)]));
    const out = new Map();
    for (const e of list(root && root.events && root.events.event)) {
        if (!e || typeof e !== 'object') continue;
        // Each member of the event's groups names one by its id.
        const ids = Object.values(e.eventsGroups && typeof e.eventsGroups === 'object' ? e.eventsGroups : {})
            .flatMap((g) => list(g)).map(text);
        out.set(text(e.name), ids.map((id) => names.get(id) || '').filter(Boolean).join(', '));
    }
    return out;
}

// The occurrences recorded in the period, newest first: each with when it
// began, its event and the event's groups, when it was acknowledged and
// when it ended.
function historyTable(data, groups) {
    const rows = [];
    for (const group of list(data && data.localEvents).concat(list(data && data.remoteEvents))) {
        const date = parseStamp(group && group.date);
        for (const r of list(group && group.records)) if (r && typeof r === 'object') rows.push({ date, r });
    }
    if (!rows.length) return el('p', 'none', t(E.noRecords));
    rows.sort((a, b) => (b.date ? b.date.getTime() : -Infinity) - (a.date ? a.date.getTime() : -Infinity));
    const notesOf = (r) => [r.annotation, r.annotationAck, r.annotationDisabled].map(text).filter(Boolean).join(' \u00b7 ');
    // The annotations' column only where a record has one.
    const annotated = rows.some(({ r }) => notesOf(r));
    const table = el('table', 'data eventhistory');
    table.id = 'events-history';
    const head = el('tr');
    for (const [id, column] of [[E.activated, 'began'], [W.event, 'event'], [E.group, 'group'], [E.acknowledged, 'acknowledged'],
        [E.deactivated, 'ended'], ...(annotated ? [[W.description, 'notes']] : [])]) {
        const th = el('th', '', t(id));
        th.dataset.column = column;
        head.appendChild(th);
    }
    table.appendChild(el('thead')).appendChild(head);
    const body = el('tbody');
    for (const { date, r } of rows) {
        const tr = el('tr');
        tr.dataset.event = text(r.id);
        const ack = parseStamp(r.dateAck);
        const off = parseStamp(r.dateDisabled);
        if (date) tr.dataset.began = String(date.getTime());
        if (off) tr.dataset.ended = String(off.getTime());
        // A building's occurrence carries its groups as the building names
        // them; the server's own take theirs from the events information.
        const cells = [date ? formatDate(date) : '-', text(r.id), text(r.group) || groups.get(text(r.id)) || '',
            ack ? formatDate(ack) : '', off ? formatDate(off) : ''];
        if (annotated) cells.push(notesOf(r));
        for (const cell of cells) tr.appendChild(el('td', '', cell));
        body.appendChild(tr);
    }
    table.appendChild(body);
    const box = el('div', 'scroll wide');
    box.appendChild(table);
    return box;
}

// The buildings whose history past the central's copy could not be read
// for the period, each said in words with the date from which it is
// missing; null when every building's history was read. An entry that
// names an event is one the building answered without: its status is
// that answer's (200), neither a refusal nor a failure, so it is said as
// the building answering without that event.
function unreadNotes(data) {
    const notes = [];
    for (const u of list(data && data.unreadHistories)) {
        if (!u || typeof u !== 'object') continue;
        const status = typeof u.status === 'number' ? u.status : 0;
        const engine = text(u.engine);
        const event = text(u.event);
        // The event as the building names it: its name on the central
        // less the building's prefix.
        const named = event.startsWith(engine + '.') ? event.slice(engine.length + 1) : event;
        const from = formatDate(text(u.from));
        const words = event && status >= 200 && status < 300 ? t(E.unreadEvent, engine, named, from)
            : status === 0 ? t(E.unreadNoAnswer, engine, from)
                : status === 401 || status === 403 ? t(E.unreadRefused, engine, from, status)
                    : t(E.unreadFailed, engine, from, status);
        const p = el('p', 'message history-coming', words);
        p.dataset.building = engine;
        if (event) p.dataset.event = event;
        notes.push(p);
    }
    if (!notes.length) return null;
    const box = el('div', 'unread');
    box.id = 'events-unread';
    box.setAttribute('role', 'status');
    box.append(...notes);
    return box;
}

// Draws the page into main; ui gives the site's crumbs and its failure box.
export async function eventsPage(main, params, ui) {
    useStyle();
    await loadTexts(Object.values(E));
    ui.setCrumbs(ui.siteLink(), t(E.events));
    const now = siteClock(Date.now());
    const today = new Date(siteMidnight(now.year, now.month, now.day));
    const from = dayOf(params.get('from')) || today;
    const to = dayOf(params.get('to')) || from;
    const message = el('div', 'message');
    message.setAttribute('role', 'status');
    message.hidden = true;
    const say = (words, ok) => {
        message.hidden = !words;
        message.textContent = words;
        message.className = 'message ' + (ok ? 'ok' : 'error');
    };

    const active = el('section', 'events');
    active.id = 'list-active';
    const notified = el('section', 'events');
    notified.id = 'list-waiting';
    const draw = async () => {
        const [a, n] = await Promise.all([getJson('html5Api/eventsActived.json'), getJson('html5Api/eventsNotified.json')]);
        active.replaceChildren(el('h2', '', t(W.activeEvents)), activeList(a));
        notified.replaceChildren(el('h2', '', t(W.notifiedEvents)), notifiedList(n, acknowledge));
        return n;
    };
    // The server passes over an occurrence the user may not acknowledge, so
    // whether it took the acknowledgement is read back from the list.
    const acknowledge = async (id, button) => {
        button.disabled = true;
        try {
            await putJson('html5Api/eventsAcknowledge.json', { eventsAck: { ids: [id] } });
            // The header's count of those waiting follows at once, not at
            // the next round of the status, before the lists are drawn anew.
            await getJson('html5Api/status.json').then(showEventCount).catch(() => {});
            const [n] = await Promise.all([draw(), drawHistory().catch(() => {})]);
            const still = list(n && n.notifiedEvents && n.notifiedEvents.event)
                .find((e) => typeof e === 'object' && e.id === id && !e.ackDateTime);
            say(still ? t(E.notAcknowledged) : '', !still);
        } catch (e) {
            // Refused (a right the user lacks: 403; 401 from a server that
            // still challenges), a building's event its building did not
            // take (silent, busy, refused, or no answer in time), or no
            // answer at all.
            const refused = e instanceof HttpError && (e.status === 401 || e.status === 403);
            say(refused ? t(E.notAcknowledged) : wordsOf(e), false);
            button.disabled = false;
        }
    };

    const history = el('section', 'events');
    history.appendChild(el('h2', '', t(E.history)));
    const form = el('form', 'toolbar period');
    const fromInput = el('input');
    fromInput.type = 'date';
    fromInput.id = 'events-from';
    fromInput.value = inputDay(from);
    const toInput = el('input');
    toInput.type = 'date';
    toInput.id = 'events-to';
    toInput.value = inputDay(to);
    const label = (words, input) => {
        const l = el('label', 'choice');
        l.append(el('span', '', words), input);
        return l;
    };
    const show = el('button', 'tool', t(E.show));
    show.type = 'submit';
    show.id = 'events-show';
    form.append(label(t(E.from), fromInput), label(t(E.to), toInput), show);
    form.addEventListener('submit', (ev) => {
        ev.preventDefault();
        const a = dayOf(fromInput.value);
        const b = dayOf(toInput.value);
        if (!a || !b || b < a) { say(t(E.badPeriod), false); return; }
        location.hash = '#/events?' + query({ from: inputDay(a), to: inputDay(b) });
    });
    history.appendChild(form);
    // The period runs from the first day's start to the end of the last.
    const end = nextDay(to);
    const period = el('p', 'period');
    period.id = 'events-period';
    period.textContent = from.getTime() === to.getTime() ? formatDate(from, 'dd/MM/yyyy')
        : `${formatDate(from, 'dd/MM/yyyy')} \u2013 ${formatDate(to, 'dd/MM/yyyy')}`;
    history.appendChild(period);
    // An address whose first day comes after its last asks for no history:
    // the page says why, where the form is.
    const reversed = to < from;
    if (reversed) period.textContent = '';

    // The history of the period, drawn anew as the lists are: an
    // acknowledgement or an end shows in it at once, not at a reload. The
    // groups of the events are asked once.
    let groups = null;
    let shownHistory = null;
    const drawHistory = async () => {
        if (reversed) return;
        // A user refused the records' right is told so in its words, in
        // the history's place: the lists above stay, and the history is
        // not taken for a period without records.
        const [records, info] = await Promise.all([
            getJson('html5Api/eventsRecords.json?' + query({ begin: stampOf(from), end: stampOf(end) }))
                .catch((e) => { if (e instanceof HttpError && e.status === 403) return e; throw e; }),
            groups ? null : getJson('html5Api/eventsInfo.json').catch(() => null)]);
        if (!groups) groups = groupsByEvent(info);
        const shown = el('div', 'history');
        if (records instanceof HttpError) {
            const refused = failure(records, t(E.history));
            refused.id = 'events-history-refused';
            shown.appendChild(refused);
        } else {
            // What could not be read is said above the records (or above
            // the words that none was recorded), so a short list is not
            // taken for the whole history.
            const unread = unreadNotes(records);
            if (unread) shown.appendChild(unread);
            shown.appendChild(historyTable(records, groups));
        }
        if (shownHistory) shownHistory.replaceWith(shown); else history.appendChild(shown);
        shownHistory = shown;
    };
    try {
        await Promise.all([draw(), drawHistory()]);
        if (reversed) {
            const words = el('p', 'message error', t(E.badPeriod));
            words.id = 'events-bad-period';
            history.appendChild(words);
        }
    } catch (e) {
        main.replaceChildren(ui.failure(e, t(E.events)));
        return { stop() {} };
    }
    main.replaceChildren(message, active, notified, history);
    // The header's counts lead to their list.
    const shown = { active, waiting: notified }[params.get('list')];
    if (shown) shown.scrollIntoView();
    // The lists follow the server while the page is open.
    const timer = setInterval(() => { draw().catch(() => {}); drawHistory().catch(() => {}); }, 10000);
    return { stop() { clearInterval(timer); } };
}
