// The logger's table and graph as the server builds them: the toolbar it
// gives (back, next, go to, grouping, period), the table's rows, the
// graph's zones, axes and subsets drawn as SVG.
import { kid, kids, kidText, xmlOf } from './api.js';
import { textOf, parseStamp, stampOf, formatDate, formatInstant, siteClock, siteMidnight, siteInstant, cssColor, formatNumber, readNumber, scaleFor,
    withoutUnit, repeatedWall, offsetWords, t, W } from './lang.js';
import { el } from './kit.js';

// The parameters of a toolbar element: repeated names become arrays.
function paramsOf(element) {
    const out = {};
    for (const p of kids(element)) {
        const name = p.tagName;
        if (name === 'var') (out.var = out.var || []).push(p.textContent);
        else out[name] = p.textContent;
    }
    return out;
}

// The period a document shows: the begin and end of the grouping chosen in
// its toolbar (the end excluded), or null.
export function periodOf(root) {
    const buttons = kids(kid(root, 'toolbar'), 'button');
    for (const button of buttons) {
        for (const option of kids(button, 'option')) {
            const period = kidText(option, 'checked') === 'T' && periodIn(kid(option, 'params'));
            if (period) return period;
        }
    }
    // A period chosen by its days (grouped by the user): the go-to
    // button's, which holds the period shown.
    for (const button of buttons) {
        const period = kidText(button, 'type') === 'BGOTO' && periodIn(kid(button, 'params'));
        if (period) return period;
    }
    return null;
}

// The period a page's address asks by its begin and end, as typed; null
// where it names none (the grouping's period is then the document's).
export function askedPeriod(pairs) {
    const begin = parseStamp(pairs.begin || '');
    const end = parseStamp(pairs.end || '');
    return begin && end && end > begin ? { begin, end, groupBy: pairs.groupBy || '' } : null;
}

// The period a toolbar element's parameters name, or null.
function periodIn(params) {
    const begin = parseStamp(kidText(params, 'begin'));
    const end = parseStamp(kidText(params, 'end'));
    return begin && end && end > begin ? { begin, end, groupBy: kidText(params, 'groupBy') } : null;
}

// A date input's text of the site's day at an instant ("2026-12-31"), and
// the day ({ year, month, day }) such a text names, or null.
function inputDay(ms) {
    const p = (n, w = 2) => String(n).padStart(w, '0');
    const c = siteClock(ms);
    return `${p(c.year, 4)}-${p(c.month)}-${p(c.day)}`;
}

function dayOfInput(text) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
    return m ? { year: +m[1], month: +m[2], day: +m[3] } : null;
}

// The go-to button's choice: the first and the last day of a period, on
// the site's calendar, asked from the first day's midnight to the midnight
// after the last.
function goToChoice(button, label, base, period, go) {
    const form = el('form', 'choice goto');
    form.id = 'goto-choice';
    form.hidden = true;
    const field = (words, id, value) => {
        const wrap = el('label', 'choice');
        wrap.appendChild(el('span', '', t(words)));
        const input = el('input');
        input.type = 'date';
        input.id = id;
        input.required = true;
        if (value) input.value = value;
        wrap.appendChild(input);
        form.appendChild(wrap);
        return input;
    };
    const first = field(W.from, 'goto-from', period && inputDay(period.begin.getTime()));
    const last = field(W.to, 'goto-to', period && inputDay(period.end.getTime() - 1000));
    const show = el('button', 'tool', t(W.show));
    show.type = 'submit';
    show.id = 'goto-show';
    form.appendChild(show);
    const said = el('span', 'message error');
    said.hidden = true;
    form.appendChild(said);
    form.addEventListener('submit', (e) => {
        e.preventDefault();
        const a = dayOfInput(first.value);
        const b = dayOfInput(last.value);
        if (!a || !b) return;
        const begin = siteMidnight(a.year, a.month, a.day);
        const end = siteMidnight(b.year, b.month, b.day, 1);
        if (!(end > begin)) {
            said.textContent = t(W.firstBeforeLast);
            said.hidden = false;
            return;
        }
        go({ ...base, groupBy: 'USER', begin: stampOf(new Date(begin)), end: stampOf(new Date(end)) });
    });
    button.addEventListener('click', () => {
        form.hidden = !form.hidden;
        button.setAttribute('aria-expanded', String(!form.hidden));
        if (!form.hidden) first.focus();
    });
    button.setAttribute('aria-expanded', 'false');
    button.title = label;
    return form;
}

// The period in words, in the user's local form on the site's clock: the
// day, or the first and the last day.
export function periodWords(period) {
    if (!period) return '';
    const last = new Date(period.end.getTime() - 1000);
    const long = { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' };
    const a = siteClock(period.begin.getTime());
    const b = siteClock(last.getTime());
    if (a.year === b.year && a.month === b.month && a.day === b.day) return formatInstant(period.begin, long);
    const short = { day: 'numeric', month: 'long', year: 'numeric' };
    return t(W.periodWords, formatInstant(period.begin, short), formatInstant(last, short));
}

// The period of a grouping that holds a chosen day of the site's calendar
// ({ year, month, day }): the day, its week (on the weekday the current
// period starts), month, quarter or year, from the site's midnight to the
// next one.
export function periodHolding(day, groupBy, current) {
    const y = day.year;
    const m = day.month;
    const at = (yy, mm, dd, add = 0) => new Date(siteMidnight(yy, mm, dd, add));
    switch (groupBy) {
    case 'WEEK': {
        const start = current ? siteClock(current.begin.getTime()).weekday : 1;
        const weekday = new Date(Date.UTC(y, m - 1, day.day)).getUTCDay();
        const back = (weekday - start + 7) % 7;
        return { begin: at(y, m, day.day, -back), end: at(y, m, day.day, 7 - back) };
    }
    case 'MONTH': return { begin: at(y, m, 1), end: at(y, m + 1, 1) };
    case '3MONTH': {
        const first = m - ((m - 1) % 3);
        return { begin: at(y, first, 1), end: at(y, first + 3, 1) };
    }
    case 'YEAR': return { begin: at(y, 1, 1), end: at(y + 1, 1, 1) };
    default: return { begin: at(y, m, day.day), end: at(y, m, day.day, 1) };
    }
}

// A date input beside the toolbar: the chosen day's period of the current
// grouping is asked for.
export function drawDateChoice(root, pairs, go) {
    const period = periodOf(root);
    const wrap = el('label', 'choice');
    wrap.appendChild(el('span', '', t(W.day)));
    const input = el('input');
    input.type = 'date';
    input.id = 'period-day';
    if (period) input.value = inputDay(period.begin.getTime());
    input.addEventListener('change', () => {
        const day = dayOfInput(input.value);
        if (!day) return;
        // A period chosen by its days gives way to the day chosen here.
        const grouped = (period && period.groupBy) || pairs.groupBy || 'DAY';
        const groupBy = grouped === 'USER' ? 'DAY' : grouped;
        const chosen = periodHolding(day, groupBy, period);
        go({ ...pairs, groupBy, begin: stampOf(chosen.begin), end: stampOf(chosen.end) });
    });
    wrap.appendChild(input);
    return wrap;
}

// The toolbar: each enabled button asks for the page its parameters name;
// a button with options is a choice of them.
export function drawToolbar(root, go) {
    const bar = el('div', 'toolbar');
    const toolbar = kid(root, 'toolbar');
    if (!toolbar) return bar;
    for (const button of kids(toolbar, 'button')) {
        const label = textOf(kid(button, 'text'));
        const enabled = kidText(button, 'enabled', 'T') === 'T';
        const base = paramsOf(kid(button, 'params'));
        const options = kids(button, 'option');
        if (options.length) {
            const wrap = el('label', 'choice');
            wrap.appendChild(el('span', '', label));
            const select = el('select');
            select.disabled = !enabled;
            // None of the options is the period shown (one chosen by its
            // days): none is offered as chosen.
            if (!options.some((o) => kidText(o, 'checked') === 'T')) {
                const none = el('option', '', '\u2014');
                none.value = '';
                none.disabled = true;
                none.selected = true;
                select.appendChild(none);
            }
            options.forEach((option, i) => {
                const o = el('option', '', textOf(kid(option, 'text')));
                o.value = String(i);
                if (kidText(option, 'checked') === 'T') o.selected = true;
                select.appendChild(o);
            });
            select.addEventListener('change', () => go({ ...base, ...paramsOf(kid(options[Number(select.value)], 'params')) }));
            wrap.appendChild(select);
            bar.appendChild(wrap);
        } else {
            const b = el('button', 'tool', label);
            b.type = 'button';
            b.disabled = !enabled || !kid(button, 'params');
            b.dataset.kind = kidText(button, 'type');
            bar.appendChild(b);
            if (kidText(button, 'type') === 'BGOTO') {
                if (!b.disabled) bar.appendChild(goToChoice(b, label, base, periodOf(root), go));
                continue;
            }
            b.addEventListener('click', () => go(base));
        }
    }
    return bar;
}

// A number of a unit that takes a prefix (W, Wh, var...), in the prefix its
// own magnitude takes: 4.4 kWh, 3.2 MWh, 200 Wh.
function ownScale(x, d, unit) {
    const s = scaleFor(unit, Math.abs(x), d);
    return { divisor: s.divisor, unit: s.unit, decimals: s.divisor > 1 ? s.decimals : d };
}

function inOwnPrefix(x, d, unit) {
    const s = ownScale(x, d, unit);
    return formatNumber(x / s.divisor, s.decimals) + '\u00a0' + s.unit;
}

// The table: its title, the period in words, headers and rows in the
// server's order of columns; the header stays on top inside its scroll box.
// A header that holds its column's total, "Active energy (552 Wh)", shows
// its unit there and the total in a row of its own at the foot. The cells
// of a power or energy column are drawn in the prefix of its largest
// value, which its header names; the total in the prefix of its own
// magnitude. A period without records says so in words.
export function drawTable(root, asked = null) {
    const box = el('div', 'tablebox');
    const title = kid(root, 'title');
    const heading = title ? textOf(kid(title, 'text')) : '';
    const period = periodWords(asked || periodOf(root));
    // A heading made only of the period's dates says what the period's
    // words say: the table is titled once.
    const onlyDates = title && [...kid(title, 'text').children].every((c) => c.tagName === 'textDate');
    if (heading && heading !== period && !(period && onlyDates)) box.appendChild(el('h3', '', heading));
    const words = el('h3', 'period', period || heading);
    words.id = 'period-words';
    box.appendChild(words);
    const info = kid(root, 'tableInfo');
    const headers = kids(info, 'header');
    const table = el('table', 'data');
    const head = el('tr');
    const totals = new Map();
    const rows = kids(root, 'row');
    const scales = new Map();
    const valueOf = (c) => readNumber(c && kidText(kid(kid(c, 'text'), 'textValue'), 'value'));
    const decimalsOf = (v) => Number(kidText(v, 'decimals', '2'));
    for (const h of headers) {
        const id = kidText(h, 'id');
        const text = kid(h, 'text');
        const label = text ? text.cloneNode(true) : null;
        const total = label ? [...label.getElementsByTagName('textValue')][0] : null;
        if (total) {
            const after = total.nextElementSibling;
            if (after && after.tagName === 'textStr' && !after.textContent.trim()) after.remove();
            total.remove();
        }
        // The unit in the header's brackets.
        const parts = label ? [...label.children] : [];
        const close = parts.length > 1 && parts[parts.length - 1].textContent === ')' ? parts[parts.length - 2] : null;
        const unitPart = close && close.tagName === 'textStr' && close.textContent.trim() !== '(' ? close : null;
        const unit = unitPart ? unitPart.textContent : '';
        const cells = rows.map((r) => kids(r, 'column').find((c) => kidText(c, 'id') === id));
        const held = cells.map(valueOf).filter(Number.isFinite);
        // The column's cells in one prefix, the one its largest value
        // takes, named in its header on every grouping: a day's cell of a
        // few Wh in a column of kWh is written in kWh, to the Wh.
        if (unitPart && held.length) {
            const d = decimalsOf(kid(kid(cells.find((c) => Number.isFinite(valueOf(c))), 'text'), 'textValue'));
            const scale = ownScale(largestOf(held, Math.abs), d, unit);
            if (scale.divisor > 1) {
                scales.set(id, scale);
                unitPart.textContent = scale.unit;
            }
        }
        if (total) {
            const d = decimalsOf(total);
            const x = readNumber(kidText(total, 'value'));
            // A column no row holds a value of has no total: the server's 0
            // over a period without records is no measured 0.
            const known = held.length && Number.isFinite(x);
            totals.set(id, !known ? '-' : unit ? inOwnPrefix(x, d, unit) : formatNumber(x, d));
        }
        // A variable's description: its name where the table lacks a text.
        const th = el('th', '', textOf(label, id));
        th.dataset.column = id;
        head.appendChild(th);
    }
    // A cell: its value in its column's prefix, or in its own; a date that
    // the site's clock shows twice (the hour repeated when summer time
    // ends) with its offset from UTC.
    const cellText = (id, c) => {
        const scale = scales.get(id);
        const text = kid(c, 'text');
        const value = kid(text, 'textValue');
        const date = kid(text, 'textDate');
        if (date && text.children.length === 1) {
            const at = parseStamp(kidText(date, 'date'));
            const words = textOf(text);
            return at && repeatedWall(at.getTime()) ? `${words} (${offsetWords(at.getTime())})` : words;
        }
        if (!scale || !value) return textOf(text);
        const x = readNumber(kidText(value, 'value'));
        const d = decimalsOf(value);
        if (!Number.isFinite(x)) return textOf(text);
        return formatNumber(x / scale.divisor, Math.min(3, d + 3));
    };
    const thead = el('thead');
    thead.appendChild(head);
    table.appendChild(thead);
    const body = el('tbody');
    for (const row of rows) {
        const tr = el('tr');
        tr.dataset.row = kidText(row, 'id');
        const cells = new Map(kids(row, 'column').map((c) => [kidText(c, 'id'), c]));
        for (const h of headers) {
            const c = cells.get(kidText(h, 'id'));
            const td = el('td', '', c ? cellText(kidText(h, 'id'), c) : '');
            td.dataset.column = kidText(h, 'id');
            tr.appendChild(td);
        }
        body.appendChild(tr);
    }
    if (!rows.length) {
        const tr = el('tr', 'none');
        const td = el('td', '', t(W.noRecords));
        td.id = 'no-records';
        td.colSpan = Math.max(1, headers.length);
        tr.appendChild(td);
        body.appendChild(tr);
    }
    table.appendChild(body);
    if (totals.size) {
        const foot = el('tfoot');
        const tr = el('tr');
        headers.forEach((h, i) => {
            const id = kidText(h, 'id');
            const td = el(i ? 'td' : 'th', '', totals.get(id) || (i ? '' : t(W.total)));
            td.dataset.column = id;
            tr.appendChild(td);
        });
        foot.appendChild(tr);
        table.appendChild(foot);
    }
    const scroll = el('div', 'scroll');
    scroll.appendChild(table);
    box.appendChild(scroll);
    return box;
}

const SVG = 'http://www.w3.org/2000/svg';
const PALETTE = ['#4fc3f7', '#ffb74d', '#81c784', '#e57373', '#ba68c8', '#fff176', '#90a4ae'];

function svg(tag, attributes = {}, text) {
    const e = document.createElementNS(SVG, tag);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
    if (text !== undefined) e.textContent = text;
    return e;
}

// The largest of f over the items (0 when there are none), and the index
// of the first point at or after a time: loops rather than one call over
// every point, which a large answer (the server's go to millions) would
// overflow.
function largestOf(items, f) {
    let high = 0;
    for (const item of items) {
        const v = f(item);
        if (v > high) high = v;
    }
    return high;
}

function firstAtOrAfter(times, tt) {
    let lo = 0;
    let hi = times.length;
    while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (times[mid] < tt) lo = mid + 1; else hi = mid;
    }
    return lo;
}

// The points of a window of time [t0, t1] of a series sorted by time: the
// same arrays' part, not a copy.
function pointsWithin(points, t0, t1) {
    const a = firstAtOrAfter(points.t, t0);
    const b = firstAtOrAfter(points.t, t1 + 1);
    return { t: points.t.subarray(a, b), y: points.y.subarray(a, b) };
}

// The points a line is drawn through where there are more than a few per
// pixel: per column of pixels the lowest and the highest, in their order,
// so the line keeps every peak and trough of the records it stands for.
// Each point drawn is a { t, y } of its own, with i the index of its
// record; a window of few points is drawn whole.
function thinned(points, X, columns) {
    const { t, y } = points;
    const out = [];
    const at = (i) => ({ t: t[i], y: y[i], i });
    if (t.length <= columns * 2) {
        for (let i = 0; i < t.length; i++) out.push(at(i));
        return out;
    }
    let column = null;
    let low = -1;
    let high = -1;
    const flush = () => {
        if (low < 0) return;
        if (low === high) out.push(at(low));
        else if (t[low] < t[high]) out.push(at(low), at(high));
        else out.push(at(high), at(low));
    };
    for (let i = 0; i < t.length; i++) {
        const c = Math.floor(X(t[i]));
        if (c !== column) {
            flush();
            column = c;
            low = i;
            high = i;
        } else {
            if (y[i] < y[low]) low = i;
            if (y[i] > y[high]) high = i;
        }
    }
    flush();
    return out;
}

// The points drawn of a line, in the runs the line joins: it ends at the
// last record before a gap in the records and begins again at the first
// after it, so that it shows no value where none was recorded (a daemon
// stopped overnight, a device that did not answer). A gap is a step
// between two consecutive records (those of the answer, not the points
// drawn, which in a dense window stand a column or two apart whatever the
// records) of more than twice the series' period: records are stored on
// their period's boundaries, so one missing record (a restart over a
// store time, a poll that failed) is two periods and stays joined, while
// two or more missing are a hole worth seeing. A series of no period (0,
// or the server's 0.005 s of a driver that stores none) is always joined.
function joinedRuns(drawn, times, period) {
    if (!(period >= 1)) return [drawn];
    const gap = 2 * period * 1000;
    const runs = [];
    let run = [];
    for (const p of drawn) {
        if (run.length) {
            const q = run[run.length - 1];
            for (let i = Math.min(p.i, q.i) + 1, end = Math.max(p.i, q.i); i <= end; i++) {
                if (times[i] - times[i - 1] > gap) {
                    runs.push(run);
                    run = [];
                    break;
                }
            }
        }
        run.push(p);
    }
    if (run.length) runs.push(run);
    return runs;
}

// The ticks of a time axis on the site's clock: every step from each of
// its midnights (whole minutes and hours of the site), or every few of its
// midnights for steps of days.
function timeTicks(x0, x1, step) {
    const out = [];
    const c = siteClock(x0);
    if (step >= 86400e3) {
        const days = Math.max(1, Math.round(step / 86400e3));
        for (let k = 0; out.length < 200; k += days) {
            const tt = siteMidnight(c.year, c.month, c.day, k);
            if (tt > x1) break;
            if (tt >= x0) out.push(tt);
            else if (k === 0) k = 1 - days;
        }
        return out;
    }
    for (let k = 0; out.length < 200; k++) {
        const midnight = siteMidnight(c.year, c.month, c.day, k);
        if (midnight > x1) break;
        const day = new Date(Date.UTC(c.year, c.month - 1, c.day + k));
        for (let w = Math.max(0, Math.floor((x0 - midnight - 7200e3) / step) * step); w < 86400e3; w += step) {
            const tt = siteInstant(day.getUTCFullYear(), day.getUTCMonth() + 1, day.getUTCDate(), 0, 0, w / 1000);
            if (tt > x1) break;
            if (tt >= x0 && (!out.length || tt > out[out.length - 1])) out.push(tt);
        }
    }
    return out;
}

// Round steps (1, 2 or 5 times a power of ten) whose first tick is at or
// below low and whose last at or above high: the axis holds every point.
export function niceSteps(low, high, count) {
    if (!(high > low)) {
        const d = Math.abs(low) * 0.05 || 1;
        low -= d;
        high += d;
    }
    const raw = (high - low) / count;
    const mag = Math.pow(10, Math.floor(Math.log10(raw)));
    const step = [1, 2, 5, 10].map((m) => m * mag).find((s) => s >= raw) || raw;
    const first = Math.floor(low / step + 1e-9) * step;
    const last = Math.ceil(high / step - 1e-9) * step;
    const out = [];
    for (let i = 0; first + i * step <= last + step * 1e-9; i++) out.push(first + i * step);
    return { ticks: out, step };
}

// A graph document read from the text of its answer. A large answer holds
// millions of points, and a DOM node for each would take the browser many
// seconds to build (some 8 µs a value): its runs of points are read here
// from the text straight into arrays, and only the rest of the document,
// which is small, is given to DOMParser, each run standing there as a
// processing instruction that the run's arrays are kept for. A point is
// cut out only where it is written plain, as the server writes it: a
// <value> of child elements holding plain text (<x>, <y>, <flags>...),
// entities and white space read as the DOM reads them. Any other is left
// to DOMParser and read from its node; a document with comments, sections,
// a type declaration or processing instructions of its own, or with a run
// outside a subset, is read by DOMParser whole.
const runs = new WeakMap();

export function readGraph(text, path = '') {
    const whole = () => xmlOf(text, path).documentElement;
    if (text.includes('<!') || text.indexOf('<?', 1) >= 0) return whole();
    let t = new Float64Array(4096);
    let y = new Float64Array(4096);
    let n = 0;
    const found = [];
    const pieces = [];
    let cut = 0;
    // A date of the server's form read digit by digit, its day's midnight
    // kept from the last one; any other form as parseStamp reads it.
    let day = -1;
    let midnight = NaN;
    const timeOf = (s) => {
        if (s.length === 14) {
            let d = 0;
            let time = 0;
            let k = 0;
            for (; k < 14; k++) {
                const c = s.charCodeAt(k) - 48;
                if (!(c >= 0 && c <= 9)) break;
                if (k < 8) d = d * 10 + c; else time = time * 10 + c;
            }
            if (k === 14) {
                if (d !== day) {
                    const date = parseStamp(s.slice(0, 8) + '000000');
                    day = d;
                    midnight = date ? date.getTime() : NaN;
                }
                const h = Math.floor(time / 10000);
                const m = Math.floor(time / 100) % 100;
                const sec = time % 100;
                return h > 23 || m > 59 || sec > 59 ? NaN : midnight + ((h * 60 + m) * 60 + sec) * 1000;
            }
        }
        const date = parseStamp(s);
        return date ? date.getTime() : NaN;
    };
    // The text of a child from i to the next '<' (at `stop`), or null where
    // it holds what is not plain.
    let stop = 0;
    const plain = (i) => {
        let k = i;
        let refs = false;
        for (;; k++) {
            const c = text.charCodeAt(k);
            if (c === 60) break;
            if (c === 38) refs = true;
            else if (!(c >= 32 && c <= 126 && c !== 62) && c !== 9 && c !== 10) return null;
        }
        stop = k;
        const s = text.slice(i, k);
        return refs ? unescaped(s) : s;
    };
    // The plain <value> at i: its point kept if it has a date and a
    // number, the end of its element answered; -1 where it is not plain.
    const point = (i) => {
        let j = i + 7;
        let xs = '';
        let ys = '';
        let hasX = false;
        let hasY = false;
        for (;;) {
            while (isSpace(text.charCodeAt(j))) j++;
            if (text.charCodeAt(j) !== 60) return -1;
            if (text.charCodeAt(j + 1) === 47) break;
            let k = j + 1;
            while (isNameChar(text.charCodeAt(k), k === j + 1)) k++;
            const length = k - j - 1;
            if (length === 0 || text.charCodeAt(k) !== 62) return -1;
            const s = plain(k + 1);
            if (s === null || text.charCodeAt(stop + 1) !== 47 || text.charCodeAt(stop + 2 + length) !== 62) return -1;
            for (let q = 1; q <= length; q++) if (text.charCodeAt(stop + 1 + q) !== text.charCodeAt(j + q)) return -1;
            if (length === 1) {
                const c = text.charCodeAt(j + 1);
                if (c === 120 && !hasX) { xs = s; hasX = true; }
                if (c === 121 && !hasY) { ys = s; hasY = true; }
            }
            j = stop + 3 + length;
        }
        if (!text.startsWith('</value>', j)) return -1;
        const tt = timeOf(xs);
        const v = readNumber(ys);
        if (!Number.isNaN(tt) && Number.isFinite(v)) {
            if (n === t.length) {
                const more = (a) => { const b = new Float64Array(a.length * 2); b.set(a); return b; };
                t = more(t);
                y = more(y);
            }
            t[n] = tt;
            y[n] = v;
            n++;
        }
        return j + 8;
    };
    let i = text.indexOf('<value>', text.startsWith('<?') ? text.indexOf('?>') : 0);
    while (i >= 0) {
        const first = n;
        let end = point(i);
        if (end < 0) {
            i = text.indexOf('<value>', i + 1);
            continue;
        }
        let last = end;
        while (end > 0) {
            last = end;
            let k = end;
            while (isSpace(text.charCodeAt(k))) k++;
            end = text.startsWith('<value>', k) ? point(k) : -1;
        }
        pieces.push(text.slice(cut, i), `<?points ${found.length}?>`);
        found.push([first, n]);
        cut = last;
        i = text.indexOf('<value>', last);
    }
    if (!found.length) return whole();
    pieces.push(text.slice(cut));
    let doc;
    try {
        doc = xmlOf(pieces.join(''), path);
    } catch (e) {
        return whole();
    }
    const walker = doc.createTreeWalker(doc, NodeFilter.SHOW_PROCESSING_INSTRUCTION);
    let count = 0;
    for (let pi = walker.nextNode(); pi; pi = walker.nextNode(), count++) {
        const parent = pi.parentNode;
        if (parent.nodeType !== 1 || parent.tagName !== 'subset') return whole();
        const [a, b] = found[Number(pi.data)];
        runs.set(pi, { t: t.subarray(a, b), y: y.subarray(a, b) });
    }
    return count === found.length ? doc.documentElement : whole();
}

function isSpace(c) {
    return c === 32 || c === 10 || c === 9 || c === 13;
}

function isNameChar(c, first) {
    return (c >= 97 && c <= 122) || (c >= 65 && c <= 90) || c === 95 || (!first && ((c >= 48 && c <= 57) || c === 45 || c === 46));
}

// A plain text's entities as the DOM reads them, or null where one is
// none the DOM would take.
const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

function unescaped(s) {
    let good = true;
    const out = s.replace(/&(?:#x([0-9a-fA-F]{1,6});|#([0-9]{1,7});|(amp|lt|gt|quot|apos);)|&/g, (all, hex, dec, name) => {
        if (name) return ENTITIES[name];
        const c = hex ? parseInt(hex, 16) : dec ? Number(dec) : -1;
        if (c === 9 || c === 10 || c === 13 || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff))
            return String.fromCodePoint(c);
        good = false;
        return '';
    });
    return good ? out : null;
}

// The points of a subset, read from its runs and from its <value> nodes in
// their order, as arrays of their times and values sorted by time (the
// order of the records kept among those of the same time). A record
// without a value ("-") is no point.
export function pointsOf(subset) {
    const pieces = [];
    let ts = [];
    let ys = [];
    const flush = () => {
        if (ts.length) pieces.push({ t: ts, y: ys });
        ts = [];
        ys = [];
    };
    for (const node of subset.childNodes) {
        const run = runs.get(node);
        if (run) {
            flush();
            pieces.push(run);
        } else if (node.tagName === 'value') {
            const x = parseStamp(kidText(node, 'x'));
            const v = readNumber(kidText(node, 'y'));
            if (x && Number.isFinite(v)) { ts.push(x.getTime()); ys.push(v); }
        }
    }
    flush();
    let points = pieces.length === 1 && pieces[0].t instanceof Float64Array ? pieces[0] : null;
    if (!points) {
        const total = pieces.reduce((sum, p) => sum + p.t.length, 0);
        points = { t: new Float64Array(total), y: new Float64Array(total) };
        let at = 0;
        for (const p of pieces) {
            points.t.set(p.t, at);
            points.y.set(p.y, at);
            at += p.t.length;
        }
    }
    const { t, y } = points;
    for (let i = 1; i < t.length; i++) {
        if (t[i - 1] <= t[i]) continue;
        const order = Array.from(t, (_, k) => k).sort((a, b) => t[a] - t[b]);
        return { t: Float64Array.from(order, (k) => t[k]), y: Float64Array.from(order, (k) => y[k]) };
    }
    return points;
}

function seriesOf(zone, index) {
    const axis = kid(zone, 'axis');
    return kids(axis, 'subset').map((s, i) => ({
        id: kidText(s, 'id'),
        type: kidText(kid(s, 'graphInfo'), 'type') || 'LINE',
        colour: cssColor(kidText(kid(s, 'graphInfo'), 'color')) || PALETTE[(index + i) % PALETTE.length],
        title: textOf(kid(kid(s, 'legend'), 'text')) || textOf(kid(kid(s, 'title'), 'text')) || kidText(s, 'id'),
        decimals: Number(kidText(s, 'yDecimals', '2')),
        period: Number(kidText(s, 'period', '0')),
        points: pointsOf(s),
    }));
}

// One zone of the graph: its axes and subsets in one picture, a legend that
// hides and shows a subset, a point's values under the pointer or finger,
// and (where the document allows) zoom by the wheel or a pinch and pan by
// dragging. state keeps the hidden subsets and the shown window of time
// across redraws of the same page.
function drawZone(zone, index, width, info, state) {
    const axis = kid(zone, 'axis');
    const xInfo = kid(axis, 'xInfo');
    const yInfo = kid(axis, 'yInfo');
    const series = seriesOf(zone, index);
    // A zone without a point of its period says so in words, not in an
    // empty frame.
    if (series.every((s) => !s.points.t.length)) {
        const empty = el('div', 'zonebox');
        const words = el('p', 'message none', t(W.noRecords));
        words.dataset.zone = String(index);
        words.classList.add('no-records');
        const legend = el('div', 'legend');
        for (const s of series) legend.appendChild(el('span', 'legenditem', s.title)).style.setProperty('--c', s.colour);
        empty.append(legend, words);
        return empty;
    }
    const unit = textOf(kid(kid(yInfo, 'title'), 'text'));
    // A power or energy axis of large values is labelled in its prefix
    // (kW, MWh), as its unit's title then says; the values keep their own.
    let largest = 0;
    for (const s of series) largest = Math.max(largest, largestOf(s.points.y, Math.abs));
    const axisScale = unit ? scaleFor(unit, largest, 0) : { divisor: 1, unit };
    const height = width < 500 ? 220 : 260;
    const m = { left: 64, right: 12, top: 14, bottom: 44 };
    const plotW = width - m.left - m.right;
    const plotH = height - m.top - m.bottom;
    const xMin = parseStamp(kidText(xInfo, 'min'));
    const xMax = parseStamp(kidText(xInfo, 'max'));
    let full0 = xMin ? xMin.getTime() : Infinity;
    let full1 = xMax ? xMax.getTime() : -Infinity;
    for (const s of series) {
        const times = s.points.t;
        if (!times.length) continue;
        full0 = Math.min(full0, times[0]);
        full1 = Math.max(full1, times[times.length - 1]);
    }
    if (!Number.isFinite(full0) || !Number.isFinite(full1)) { full0 = Date.now() - 3600e3; full1 = Date.now(); }
    if (!(full1 > full0)) { full0 -= 3600e3; full1 += 3600e3; }
    const hidden = state.hidden;
    const key = String(index);

    const box = el('div', 'zonebox');
    const legend = el('div', 'legend');
    const picture = svg('svg', { viewBox: `0 0 ${width} ${height}`, class: 'graph', role: 'img' });
    picture.dataset.zone = key;
    const tip = el('div', 'graphtip');
    tip.hidden = true;
    const holder = el('div', 'graphholder');
    holder.append(picture, tip);
    let X = null;
    let Y = null;
    let window0 = full0;
    let window1 = full1;

    const draw = () => {
        const w = state.windows.get(key);
        [window0, window1] = w || [full0, full1];
        const x0 = window0;
        const x1 = window1;
        const shown = series.filter((s) => !hidden.has(s.id));
        const within = new Map(shown.map((s) => [s, pointsWithin(s.points, x0, x1)]));
        const hasBars = shown.some((s) => s.type === 'BAR');
        let yLow = hasBars ? 0 : Infinity;
        let yHigh = hasBars ? 0 : -Infinity;
        for (const points of within.values()) {
            for (const v of points.y) {
                if (v < yLow) yLow = v;
                if (v > yHigh) yHigh = v;
            }
        }
        if (!Number.isFinite(yLow)) { yLow = 0; yHigh = 1; }
        const { ticks, step: yStep } = niceSteps(yLow, yHigh, width < 500 ? 4 : 5);
        const y0 = ticks[0];
        const y1 = ticks[ticks.length - 1];
        X = (tt) => m.left + ((tt - x0) / (x1 - x0)) * plotW;
        Y = (v) => m.top + plotH - ((v - y0) / (y1 - y0 || 1)) * plotH;
        picture.replaceChildren();
        picture.appendChild(svg('rect', { x: 0, y: 0, width, height, class: 'back' }));
        const frame = svg('rect', { x: m.left, y: m.top, width: plotW, height: plotH, class: 'frame' });
        picture.appendChild(frame);
        const axisColour = cssColor(kidText(kid(xInfo, 'graphInfo'), 'baseLineColor')) || '#ffffff';
        const yDecimals = Math.max(0, -Math.floor(Math.log10(yStep / axisScale.divisor) + 1e-9));
        for (const v of ticks) {
            picture.appendChild(svg('line', { x1: m.left, x2: m.left + plotW, y1: Y(v), y2: Y(v), class: 'grid' }));
            picture.appendChild(svg('text', { x: m.left - 6, y: Y(v) + 4, class: 'ylabel', 'text-anchor': 'end' },
                formatNumber(v / axisScale.divisor, yDecimals)));
        }
        // The time axis: labels in the user's local form on the site's
        // clock, on its whole minutes, hours or days.
        const span = x1 - x0;
        const count = width < 500 ? 3 : 6;
        const steps = [60e3, 300e3, 900e3, 1800e3, 3600e3, 7200e3, 10800e3, 21600e3, 43200e3, 86400e3, 2 * 86400e3, 7 * 86400e3, 14 * 86400e3, 30 * 86400e3, 91 * 86400e3];
        const step = steps.find((s) => span / s <= count) || 91 * 86400e3 * Math.ceil(span / count / (91 * 86400e3));
        for (const tt of timeTicks(x0, x1, step)) {
            picture.appendChild(svg('line', { x1: X(tt), x2: X(tt), y1: m.top + plotH, y2: m.top + plotH + 4, stroke: axisColour }));
            const label = svg('text', { x: X(tt), y: m.top + plotH + 18, class: 'xlabel', 'text-anchor': 'middle' },
                span > 2 * 86400e3 ? formatInstant(tt, { day: 'numeric', month: 'short' })
                    : formatInstant(tt, { hour: '2-digit', minute: '2-digit' }));
            label.dataset.time = String(tt);
            picture.appendChild(label);
        }
        picture.appendChild(svg('line', { x1: m.left, x2: m.left + plotW, y1: m.top + plotH, y2: m.top + plotH, stroke: axisColour }));
        picture.appendChild(svg('line', { x1: m.left, x2: m.left, y1: m.top, y2: m.top + plotH, stroke: axisColour }));
        picture.appendChild(svg('text', { x: m.left + plotW / 2, y: height - 6, class: 'xtitle', 'text-anchor': 'middle' }, textOf(kid(kid(xInfo, 'title'), 'text'))));
        picture.appendChild(svg('text', { x: 12, y: m.top + plotH / 2, class: 'ytitle', 'text-anchor': 'middle', transform: `rotate(-90 12 ${m.top + plotH / 2})` }, axisScale.unit));
        // The subsets: a line with a mark on each record, or a bar per
        // record; only the points of the window shown, inside its frame.
        const clip = `clip-${index}`;
        const defs = svg('defs');
        const clipPath = svg('clipPath', { id: clip });
        clipPath.appendChild(svg('rect', { x: m.left, y: m.top, width: plotW, height: plotH }));
        defs.appendChild(clipPath);
        picture.appendChild(defs);
        for (const s of shown) {
            const group = svg('g', { class: 'subset', 'clip-path': `url(#${clip})` });
            group.dataset.variable = s.id;
            const points = within.get(s);
            const dense = points.t.length > plotW / 3;
            const drawn = thinned(points, X, dense ? plotW : Infinity);
            const barWidth = Math.max(2, ((s.period * 1000) / (x1 - x0)) * plotW * 0.8 || 6);
            if (s.type === 'BAR') {
                for (const p of drawn) {
                    const top = Math.min(Y(p.y), Y(0));
                    group.appendChild(svg('rect', { x: X(p.t) - barWidth / 2, y: top, width: barWidth, height: Math.abs(Y(p.y) - Y(0)), fill: s.colour, class: 'point' }));
                }
            } else {
                // Many records a pixel: the line through each column's
                // lowest and highest, small marks on them. A line of its
                // own for each run of records without a gap.
                for (const run of joinedRuns(drawn, points.t, s.period)) {
                    if (run.length > 1)
                        group.appendChild(svg('polyline', { points: run.map((p) => `${X(p.t).toFixed(1)},${Y(p.y).toFixed(1)}`).join(' '), fill: 'none', stroke: s.colour, 'stroke-width': dense ? 1.5 : 2 }));
                }
                for (const p of drawn) group.appendChild(svg('circle', { cx: X(p.t).toFixed(1), cy: Y(p.y).toFixed(1), r: dense ? 1.2 : 3, fill: s.colour, class: 'point' }));
            }
            picture.appendChild(group);
        }
        if (info.tooltip) picture.appendChild(svg('line', { class: 'cross', x1: 0, x2: 0, y1: m.top, y2: m.top + plotH, visibility: 'hidden' }));
    };

    series.forEach((s) => {
        const item = el('button', 'legenditem', s.title);
        item.type = 'button';
        item.dataset.variable = s.id;
        item.style.setProperty('--c', s.colour);
        item.setAttribute('aria-pressed', String(!hidden.has(s.id)));
        item.addEventListener('click', () => {
            if (hidden.has(s.id)) hidden.delete(s.id); else hidden.add(s.id);
            item.setAttribute('aria-pressed', String(!hidden.has(s.id)));
            draw();
        });
        legend.appendChild(item);
    });

    // The values nearest the pointer's time, one line per subset shown.
    const timeAt = (clientX) => {
        const r = picture.getBoundingClientRect();
        const x = ((clientX - r.left) / r.width) * width;
        return window0 + ((x - m.left) / plotW) * (window1 - window0);
    };
    const showTip = (clientX) => {
        const at = timeAt(clientX);
        let best = null;
        for (const s of series) {
            if (hidden.has(s.id)) continue;
            const times = s.points.t;
            const i = firstAtOrAfter(times, at);
            for (const tt of [times[i - 1], times[i]]) {
                if (tt === undefined || tt < window0 || tt > window1) continue;
                if (best === null || Math.abs(tt - at) < Math.abs(best - at)) best = tt;
            }
        }
        if (best === null) { tip.hidden = true; return; }
        const lines = [formatDate(new Date(best)) + (repeatedWall(best) ? ` (${offsetWords(best)})` : '')];
        for (const s of series) {
            if (hidden.has(s.id)) continue;
            const k = firstAtOrAfter(s.points.t, best);
            if (s.points.t[k] === best) {
                const v = s.points.y[k];
                const scale = unit ? scaleFor(unit, v, s.decimals) : { divisor: 1, decimals: s.decimals, unit };
                const title = unit ? withoutUnit(s.title, [unit]) : s.title;
                lines.push(`${title}: ${formatNumber(v / scale.divisor, scale.decimals)}${unit ? '\u00a0' + scale.unit : ''}`);
            }
        }
        tip.textContent = lines.join('\n');
        tip.hidden = false;
        const cross = picture.querySelector('.cross');
        cross.setAttribute('x1', X(best));
        cross.setAttribute('x2', X(best));
        cross.setAttribute('visibility', 'visible');
        // Beside the point, on the side with room, and kept inside the
        // graph's box (so inside the screen) wherever the point is.
        const room = holder.clientWidth;
        const x = (X(best) / width) * room;
        const wide = tip.offsetWidth;
        const left = x / room < 0.6 ? x + 8 : x - 8 - wide;
        tip.style.left = `${Math.max(0, Math.min(room - wide, left))}px`;
        tip.style.right = '';
    };
    const hideTip = () => {
        tip.hidden = true;
        const cross = picture.querySelector('.cross');
        if (cross) cross.setAttribute('visibility', 'hidden');
    };

    // Zoom and pan keep the window inside the period drawn.
    const setWindow = (a, b) => {
        const spanAll = full1 - full0;
        let span = Math.max(Math.min(b - a, spanAll), Math.min(spanAll, 60e3));
        let start = Math.max(full0, Math.min(a, full1 - span));
        if (span >= spanAll) state.windows.delete(key); else state.windows.set(key, [start, start + span]);
        reset.hidden = !state.windows.has(key);
        draw();
    };
    const zoomAt = (clientX, factor) => {
        const at = timeAt(clientX);
        setWindow(at - (at - window0) * factor, at + (window1 - at) * factor);
    };
    const reset = el('button', 'tool', t(W.showAll));
    reset.type = 'button';
    reset.hidden = !state.windows.has(key);
    reset.addEventListener('click', () => setWindow(full0, full1));
    if (info.zoom) picture.addEventListener('wheel', (e) => { e.preventDefault(); zoomAt(e.clientX, e.deltaY < 0 ? 0.8 : 1.25); }, { passive: false });
    const pointers = new Map();
    let drag = null;
    picture.addEventListener('pointerdown', (e) => {
        pointers.set(e.pointerId, e.clientX);
        if (info.pan && pointers.size === 1) drag = { x: e.clientX, w0: window0, w1: window1, moved: false };
        if (info.tooltip) showTip(e.clientX);
    });
    picture.addEventListener('pointermove', (e) => {
        const before = pointers.get(e.pointerId);
        if (pointers.size === 2 && info.zoom && before !== undefined) {
            const other = [...pointers.entries()].find(([id]) => id !== e.pointerId)[1];
            const factor = Math.abs(before - other) / Math.max(1, Math.abs(e.clientX - other));
            pointers.set(e.pointerId, e.clientX);
            zoomAt((e.clientX + other) / 2, Math.max(0.5, Math.min(2, factor)));
            return;
        }
        if (drag && pointers.size === 1) {
            const r = picture.getBoundingClientRect();
            const dt = ((e.clientX - drag.x) / r.width) * (width / plotW) * (drag.w1 - drag.w0);
            if (Math.abs(e.clientX - drag.x) > 3) drag.moved = true;
            if (drag.moved) { setWindow(drag.w0 - dt, drag.w1 - dt); hideTip(); return; }
        }
        if (info.tooltip) showTip(e.clientX);
    });
    const up = (e) => { pointers.delete(e.pointerId); if (!pointers.size) drag = null; };
    picture.addEventListener('pointerup', up);
    picture.addEventListener('pointercancel', up);
    picture.addEventListener('pointerleave', (e) => { if (e.pointerType === 'mouse') hideTip(); });
    if (info.zoom || info.pan) picture.style.touchAction = 'pan-y';

    draw();
    const bar = el('div', 'legendbar');
    bar.append(legend, reset);
    box.append(bar, holder);
    return box;
}

// The graph: a title where the document asks for one (the period in
// words), then one picture per zone.
export function drawGraph(root, width, state = { hidden: new Set(), windows: new Map() }, asked = null) {
    const box = el('div', 'graphbox');
    const gi = kid(root, 'graphInfo');
    const flag = (name) => kidText(gi, name) === 'T';
    const info = { zoom: flag('hasZoom'), pan: flag('hasPan'), tooltip: flag('hasTooltip') };
    const words = el(flag('hasTitle') ? 'h3' : 'p', 'period', periodWords(asked || periodOf(root)));
    words.id = 'period-words';
    box.appendChild(words);
    kids(root, 'zone').forEach((z, i) => box.appendChild(drawZone(z, i, width, info, state)));
    return box;
}
