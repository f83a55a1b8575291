// The logger's table and graph as the server builds them: the toolbar it
// gives (back, next, go to, grouping, period), the table's rows, the
// graph's zones, axes and subsets drawn as SVG.
import { kid, kids, kidText } from './api.js';
import { textOf, parseStamp, formatDate, cssColor, formatNumber } from './lang.js';

function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
}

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
            b.addEventListener('click', () => go(base));
            bar.appendChild(b);
        }
    }
    return bar;
}

// The table: its title, headers and rows in the server's order of columns.
export function drawTable(root) {
    const box = el('div', 'tablebox');
    const title = kid(root, 'title');
    if (title) box.appendChild(el('h3', '', textOf(kid(title, 'text'))));
    const info = kid(root, 'tableInfo');
    const headers = kids(info, 'header');
    const table = el('table', 'data');
    const head = el('tr');
    for (const h of headers) {
        const th = el('th', '', textOf(kid(h, 'text'), kidText(h, 'id')));
        th.dataset.column = kidText(h, 'id');
        head.appendChild(th);
    }
    const thead = el('thead');
    thead.appendChild(head);
    table.appendChild(thead);
    const body = el('tbody');
    for (const row of kids(root, 'row')) {
        const tr = el('tr');
        tr.dataset.row = kidText(row, 'id');
        const cells = new Map(kids(row, 'column').map((c) => [kidText(c, 'id'), c]));
        for (const h of headers) {
            const c = cells.get(kidText(h, 'id'));
            const td = el('td', '', c ? textOf(kid(c, 'text')) : '');
            td.dataset.column = kidText(h, 'id');
            tr.appendChild(td);
        }
        body.appendChild(tr);
    }
    table.appendChild(body);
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

function niceSteps(low, high, count) {
    if (!(high > low)) { high = low + 1; low -= 1; }
    const raw = (high - low) / count;
    const mag = Math.pow(10, Math.floor(Math.log10(raw)));
    const step = [1, 2, 5, 10].map((m) => m * mag).find((s) => s >= raw) || raw;
    const out = [];
    for (let v = Math.ceil(low / step) * step; v <= high + step * 1e-9; v += step) out.push(v);
    return { ticks: out, step };
}

// One zone of the graph: its axes and subsets in one picture.
function drawZone(zone, index, width) {
    const axis = kid(zone, 'axis');
    const xInfo = kid(axis, 'xInfo');
    const yInfo = kid(axis, 'yInfo');
    const subsets = kids(axis, 'subset');
    const height = 260;
    const m = { left: 84, right: 16, top: 16, bottom: 44 };
    const plotW = width - m.left - m.right;
    const plotH = height - m.top - m.bottom;
    const series = subsets.map((s) => ({
        id: kidText(s, 'id'),
        type: kidText(kid(s, 'graphInfo'), 'type') || 'LINE',
        colour: cssColor(kidText(kid(s, 'graphInfo'), 'color')),
        title: textOf(kid(kid(s, 'legend'), 'text')) || textOf(kid(kid(s, 'title'), 'text')),
        decimals: Number(kidText(s, 'yDecimals', '2')),
        period: Number(kidText(s, 'period', '0')),
        points: kids(s, 'value').map((v) => ({ x: parseStamp(kidText(v, 'x')), y: Number(kidText(v, 'y')) }))
            .filter((p) => p.x && Number.isFinite(p.y)),
    }));
    const all = series.flatMap((s) => s.points);
    let xMin = parseStamp(kidText(xInfo, 'min'));
    let xMax = parseStamp(kidText(xInfo, 'max'));
    const times = all.map((p) => p.x.getTime());
    let x0 = xMin ? xMin.getTime() : Math.min(...times);
    let x1 = xMax ? xMax.getTime() : Math.max(...times);
    if (times.length) { x0 = Math.min(x0, ...times); x1 = Math.max(x1, ...times.map((t, i) => t + (all[i] && series[0] ? 0 : 0))); }
    if (!(x1 > x0)) { x0 -= 3600e3; x1 += 3600e3; }
    const hasBars = series.some((s) => s.type === 'BAR');
    let yLow = Math.min(hasBars ? 0 : Infinity, ...all.map((p) => p.y));
    let yHigh = Math.max(hasBars ? 0 : -Infinity, ...all.map((p) => p.y));
    if (!Number.isFinite(yLow)) { yLow = 0; yHigh = 1; }
    const pad = (yHigh - yLow) * 0.08 || Math.abs(yHigh) * 0.05 || 1;
    const { ticks, step: yStep } = niceSteps(yLow - (hasBars && yLow === 0 ? 0 : pad), yHigh + pad, 5);
    const y0 = ticks[0];
    const y1 = ticks[ticks.length - 1];
    const X = (t) => m.left + ((t - x0) / (x1 - x0)) * plotW;
    const Y = (v) => m.top + plotH - ((v - y0) / (y1 - y0 || 1)) * plotH;

    const picture = svg('svg', { viewBox: `0 0 ${width} ${height}`, class: 'graph', role: 'img' });
    picture.dataset.zone = String(index);
    picture.appendChild(svg('rect', { x: 0, y: 0, width, height, class: 'back' }));
    const axisColour = cssColor(kidText(kid(xInfo, 'graphInfo'), 'baseLineColor')) || '#ffffff';
    // The value axis: its ticks and labels.
    for (const v of ticks) {
        picture.appendChild(svg('line', { x1: m.left, x2: m.left + plotW, y1: Y(v), y2: Y(v), class: 'grid' }));
        picture.appendChild(svg('text', { x: m.left - 6, y: Y(v) + 4, class: 'ylabel', 'text-anchor': 'end' },
            formatNumber(v, Math.max(0, -Math.floor(Math.log10(yStep) + 1e-9)))));
    }
    // The time axis: labels in the user's local form, on whole minutes,
    // hours or days.
    const span = x1 - x0;
    const count = width < 500 ? 3 : 6;
    const steps = [60e3, 300e3, 900e3, 1800e3, 3600e3, 7200e3, 10800e3, 21600e3, 43200e3, 86400e3, 2 * 86400e3, 7 * 86400e3, 14 * 86400e3, 30 * 86400e3, 91 * 86400e3];
    const step = steps.find((s) => span / s <= count) || span / count;
    const offset = new Date(x0).getTimezoneOffset() * 60e3;
    const firstTick = step >= 86400e3
        ? new Date(new Date(x0).setHours(0, 0, 0, 0) + (new Date(x0).getHours() || new Date(x0).getMinutes() ? 86400e3 : 0)).getTime()
        : Math.ceil((x0 - offset) / step) * step + offset;
    for (let t = firstTick; t <= x1; t += step) {
        const d = new Date(t);
        picture.appendChild(svg('line', { x1: X(t), x2: X(t), y1: m.top + plotH, y2: m.top + plotH + 4, stroke: axisColour }));
        picture.appendChild(svg('text', { x: X(t), y: m.top + plotH + 18, class: 'xlabel', 'text-anchor': 'middle' },
            span > 2 * 86400e3 ? d.toLocaleDateString() : d.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' })));
    }
    picture.appendChild(svg('line', { x1: m.left, x2: m.left + plotW, y1: m.top + plotH, y2: m.top + plotH, stroke: axisColour }));
    picture.appendChild(svg('line', { x1: m.left, x2: m.left, y1: m.top, y2: m.top + plotH, stroke: axisColour }));
    picture.appendChild(svg('text', { x: m.left + plotW / 2, y: height - 6, class: 'xtitle', 'text-anchor': 'middle' }, textOf(kid(kid(xInfo, 'title'), 'text'))));
    picture.appendChild(svg('text', { x: 14, y: m.top + plotH / 2, class: 'ytitle', 'text-anchor': 'middle', transform: `rotate(-90 14 ${m.top + plotH / 2})` }, textOf(kid(kid(yInfo, 'title'), 'text'))));
    // The subsets: a line with a mark on each record, or a bar per record.
    series.forEach((s, i) => {
        const colour = s.colour || PALETTE[(index + i) % PALETTE.length];
        const group = svg('g', { class: 'subset' });
        group.dataset.variable = s.id;
        const barWidth = Math.max(2, ((s.period * 1000) / (x1 - x0)) * plotW * 0.8 || 6);
        if (s.type === 'BAR') {
            for (const p of s.points) {
                const top = Math.min(Y(p.y), Y(0));
                const r = svg('rect', { x: X(p.x.getTime()) - barWidth / 2, y: top, width: barWidth, height: Math.abs(Y(p.y) - Y(0)), fill: colour, class: 'point' });
                r.appendChild(svg('title', {}, `${formatDate(p.x)}: ${formatNumber(p.y, s.decimals)}`));
                group.appendChild(r);
            }
        } else {
            if (s.points.length > 1)
                group.appendChild(svg('polyline', { points: s.points.map((p) => `${X(p.x.getTime())},${Y(p.y)}`).join(' '), fill: 'none', stroke: colour, 'stroke-width': 2 }));
            for (const p of s.points) {
                const c = svg('circle', { cx: X(p.x.getTime()), cy: Y(p.y), r: 3, fill: colour, class: 'point' });
                c.appendChild(svg('title', {}, `${formatDate(p.x)}: ${formatNumber(p.y, s.decimals)}`));
                group.appendChild(c);
            }
        }
        picture.appendChild(group);
    });
    const box = el('div', 'zonebox');
    const legend = el('div', 'legend');
    series.forEach((s, i) => {
        const item = el('span', 'legenditem', s.title);
        item.style.setProperty('--c', s.colour || PALETTE[(index + i) % PALETTE.length]);
        legend.appendChild(item);
    });
    box.append(legend, picture);
    return box;
}

export function drawGraph(root, width) {
    const box = el('div', 'graphbox');
    const zones = kids(root, 'zone');
    zones.forEach((z, i) => box.appendChild(drawZone(z, i, width)));
    return box;
}
