// The events page: the active events, the events waiting for (or given)
// an acknowledgement with their acknowledgement for a user who holds the
// right, and the history the server recorded over a chosen period.
//   #/events?from=YYYY-MM-DD&to=YYYY-MM-DD
// It speaks only the event services of the HTML5 API: eventsActived.json,
// eventsNotified.json, eventsRecords.json and eventsAcknowledge.json.
import { getJson, putJson, query, list, HttpError } from '../api.js';
import { loadTexts, t, W, formatDate, parseStamp } from '../lang.js';
import { el, buildingMark } from '../kit.js';

// The page's own words, by their ids in the language tables.
export const E = {
    events: 64201, acknowledge: 64202, acknowledged: 64203, history: 64204, from: 64205, to: 64206,
    show: 64207, activated: 64208, deactivated: 64209, noRecords: 64210, notAcknowledged: 64211,
    mayNotAcknowledge: 64212, badPeriod: 64213,
};

function useStyle() {
    if (document.getElementById('events-style')) return;
    const css = document.createElement('link');
    css.id = 'events-style';
    css.rel = 'stylesheet';
    css.href = 'events.css';
    document.head.appendChild(css);
}

// A day of a date input ("YYYY-MM-DD") as a local date, null when it is none.
function dayOf(text) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text || '');
    if (!m) return null;
    const d = new Date(+m[1], +m[2] - 1, +m[3]);
    return Number.isNaN(d.getTime()) || d.getDate() !== +m[3] ? null : d;
}

function inputDay(d) {
    const p = (n, w = 2) => String(n).padStart(w, '0');
    return `${p(d.getFullYear(), 4)}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

function serverDay(d) {
    const p = (n, w = 2) => String(n).padStart(w, '0');
    return `${p(d.getDate())}${p(d.getMonth() + 1)}${p(d.getFullYear(), 4)}000000`;
}

// An active event's date is given in UTC; the others in local time.
function utcStamp(text) {
    const s = parseStamp(text);
    return s && new Date(Date.UTC(s.getFullYear(), s.getMonth(), s.getDate(), s.getHours(), s.getMinutes(),
        s.getSeconds(), s.getMilliseconds()));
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
        const since = utcStamp(e.dateTime);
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

// The recorded changes of the period, newest day first as the server
// groups them by date.
function historyTable(data) {
    const rows = [];
    for (const group of list(data && data.localEvents).concat(list(data && data.remoteEvents))) {
        const date = parseStamp(group && group.date);
        for (const r of list(group && group.records)) rows.push({ date, r });
    }
    if (!rows.length) return el('p', 'none', t(E.noRecords));
    const notesOf = (r) => [r.annotation, r.annotationAck, r.annotationDisabled].map(text).filter(Boolean).join(' · ');
    // The annotations' column only where a record has one.
    const annotated = rows.some(({ r }) => notesOf(r));
    const table = el('table', 'data eventhistory');
    table.id = 'events-history';
    const head = el('tr');
    for (const id of [W.date, W.event, E.acknowledged, E.deactivated, ...(annotated ? [W.description] : [])])
        head.appendChild(el('th', '', t(id)));
    table.appendChild(el('thead')).appendChild(head);
    const body = el('tbody');
    for (const { date, r } of rows) {
        const tr = el('tr');
        tr.dataset.event = text(r.id);
        const cells = [date ? formatDate(date) : '-', text(r.id), r.dateAck ? formatDate(r.dateAck) : '',
            r.dateDisabled ? formatDate(r.dateDisabled) : ''];
        if (annotated) cells.push(notesOf(r));
        for (const cell of cells) tr.appendChild(el('td', '', cell));
        body.appendChild(tr);
    }
    table.appendChild(body);
    const box = el('div', 'scroll');
    box.appendChild(table);
    return box;
}

// Draws the page into main; ui gives the site's crumbs and its failure box.
export async function eventsPage(main, params, ui) {
    useStyle();
    await loadTexts(Object.values(E));
    ui.setCrumbs(ui.siteLink(), t(E.events));
    const today = new Date();
    today.setHours(0, 0, 0, 0);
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
    const notified = el('section', 'events');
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
            const n = await draw();
            const still = list(n && n.notifiedEvents && n.notifiedEvents.event)
                .find((e) => typeof e === 'object' && e.id === id && !e.ackDateTime);
            say(still ? t(E.notAcknowledged) : '', !still);
        } catch (e) {
            say(e instanceof HttpError && e.status === 401 ? t(E.notAcknowledged) : t(W.noAnswer), false);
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
    const end = new Date(to);
    end.setDate(end.getDate() + 1);
    const period = el('p', 'period');
    period.id = 'events-period';
    period.textContent = from.getTime() === to.getTime() ? formatDate(from, 'dd/MM/yyyy')
        : `${formatDate(from, 'dd/MM/yyyy')} \u2013 ${formatDate(to, 'dd/MM/yyyy')}`;
    history.appendChild(period);

    try {
        const [, records] = await Promise.all([draw(),
            getJson('html5Api/eventsRecords.json?' + query({ begin: serverDay(from), end: serverDay(end) }))]);
        history.appendChild(historyTable(records));
    } catch (e) {
        main.replaceChildren(ui.failure(e, t(E.events)));
        return { stop() {} };
    }
    main.replaceChildren(message, active, notified, history);
    // The lists follow the server while the page is open.
    const timer = setInterval(() => { draw().catch(() => {}); }, 10000);
    return { stop() { clearInterval(timer); } };
}
