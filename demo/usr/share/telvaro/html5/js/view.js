// Draws a view document of the server (a device view, a variable
// selection, a forcing page, a report) as its layouts and widgets say.
// Each widget kind the view framework writes has a drawer here; an element
// of no known kind is counted in `unknown`, never silently dropped.
import { kid, kids, kidText } from './api.js';
import { textOf, t, cssColor, formatNumber, formatDuration, isReading, readNumber, formatDate, withoutUnit, W } from './lang.js';
import { el } from './kit.js';

// Elements that describe their parent rather than stand for a widget.
const PROPERTIES = new Set(['size', 'enabled', 'font', 'text', 'tooltip', 'border', 'background', 'id', 'type',
    'device', 'hide', 'image', 'defaultSheet', 'title', 'graphInfo']);

// A size of the documents: a percent of the parent along its axis, or
// minus millimetres.
function applySize(node, source, axis) {
    const size = Number(kidText(source, 'size', '0'));
    if (size > 0) {
        node.style.flex = `${size} 1 0`;
        node.dataset.size = size + '%';
    } else if (size < 0) {
        const mm = -size;
        node.style.flex = `0 0 ${mm}mm`;
        if (axis === 'row') node.style.minWidth = `${Math.min(mm, 60)}mm`;
        node.dataset.size = mm + 'mm';
    }
}

function applyFont(node, source) {
    const font = kid(source, 'font');
    if (!font) return;
    const style = kidText(font, 'style');
    if (/BOLD/.test(style)) node.style.fontWeight = 'bold';
    if (/ITALIC/.test(style)) node.style.fontStyle = 'italic';
    const colour = cssColor(kidText(font, 'color'));
    if (colour && colour !== '#000000') node.style.color = colour;
    const h = kidText(font, 'horizontalAlign');
    if (h) node.style.textAlign = h === 'CENTER' ? 'center' : h === 'RIGHT' ? 'right' : 'left';
    if (h) node.style.justifyContent = h === 'CENTER' ? 'center' : h === 'RIGHT' ? 'flex-end' : 'flex-start';
}

function applyCommon(node, source) {
    const tip = kid(source, 'tooltip');
    if (tip) node.title = textOf(kid(tip, 'text') || tip);
    const back = kid(source, 'background');
    if (back && kid(back, 'color')) node.style.background = cssColor(kidText(back, 'color'));
    if (kidText(source, 'enabled', 'T') === 'F') node.classList.add('disabled');
}

// The decimals a widget's variable element gives (undefined where it gives
// none: the variable information's then hold).
function decimalsOf(variable) {
    const d = kidText(variable, 'decimals', '');
    return d === '' ? undefined : Number(d);
}

// The power of ten a widget's variable element shows its value in, against
// the variable's own units (-3: a value in W shown in kW); 0 where it gives
// none.
function factorOf(variable) {
    const f = Number(kidText(variable, 'factor', '0'));
    return Number.isInteger(f) ? f : 0;
}

// The zone of a value that holds x: its colours.
function zoneOf(zones, x) {
    for (const z of zones) {
        const b = kid(z, 'begin') ? Number(kidText(z, 'begin')) : -Infinity;
        const e = kid(z, 'end') ? Number(kidText(z, 'end')) : Infinity;
        if (x >= b && x < e) return z;
    }
    return null;
}

// A condition: its variable and its range, both ends included (a range
// may be one point).
function rangeOf(condition) {
    return {
        source: condition,
        id: kidText(kid(condition, 'variable'), 'id'),
        begin: kid(condition, 'begin') ? Number(kidText(condition, 'begin')) : -Infinity,
        end: kid(condition, 'end') ? Number(kidText(condition, 'end')) : Infinity,
    };
}

function conditionsOf(element) {
    return kids(element, 'condition').map(rangeOf).filter((c) => c.id);
}

// No conditions, or one of them holds for the live values.
function anyHolds(conditions, live) {
    return !conditions.length || conditions.some((c) => isReading(live.get(c.id)) && live.get(c.id) >= c.begin && live.get(c.id) <= c.end);
}

// A round figure at or above x: 1, 2 or 5 times a power of ten.
export function roundUp(x) {
    if (!(x > 0)) return 1;
    const mag = Math.pow(10, Math.floor(Math.log10(x)));
    return [1, 2, 5, 10].map((m) => m * mag).find((v) => v >= x * (1 - 1e-12));
}

// The scale of a bar whose document gives no zones, from its variable
// information's range ({ min, max }): its range where it has both ends; from
// 0 where it gives only a lower end, up to a round figure that grows with the
// values. A limit at the end of a float's range (±3.4e38, what a register or
// a mirror gives for "none") is no limit.
export function scaleOfRange(range) {
    if (!range) return null;
    const real = (x) => typeof x === 'number' && Number.isFinite(x) && Math.abs(x) < 1e38;
    const low = real(range.min) ? range.min : 0;
    return real(range.max) && range.max > low ? { low, high: range.max, grows: false }
        : { low, high: roundUp(Math.abs(low) || 1), grows: true };
}

export class ViewRenderer {
    // context: { format(id, entry, decimals, factor) -> text (factor: the power of ten the
    //            document shows the value in), shift(id, factor) -> the power of ten
    //            format applies, limits(id) -> a bar's scale without zones,
    //            images: Map, navigate(kind, params),
    //            canAct: bool (inputs of a forcing or set-up page),
    //            act(command) (a view's command, once allowed),
    //            states(id, value) -> the words of a variable's value, or ''
    //            sheets: { get(n), set(n, i) } (the sheet the page keeps for its n-th tab) }
    constructor(context) {
        this.context = context;
        this.bindings = [];
        this.unknown = [];
        this.kinds = new Set();
        this.images = new Map();
        this.inputs = [];
        // The view's commands: each with the right it needs ('force',
        // 'setup' or 'system'), its control and whether its own conditions
        // let it run now.
        this.commands = [];
        this.allowed = new Set();
        this.tabs = 0;
        // The scales of the bars of each box being drawn (innermost last).
        this.boxes = [new Map()];
    }

    render(root) {
        for (const image of kids(root, 'image')) {
            const id = kidText(image, 'imageId') || kidText(image, 'id');
            const data = kidText(image, 'image64');
            if (id && data) this.images.set(id, data);
        }
        const out = el('div', 'view');
        for (const child of root.children) this.add(out, child, 'column');
        this.markTwins(out);
        (this.drawn || (this.drawn = [])).push(out);
        return out;
    }

    // Draws one child of a container into parent (whose axis is given).
    add(parent, source, axis) {
        const kind = source.tagName;
        if (PROPERTIES.has(kind)) return;
        const draw = this['draw_' + kind];
        if (!draw) {
            this.unknown.push(kind);
            return;
        }
        this.kinds.add(kind);
        const node = draw.call(this, source, axis);
        if (!node) return;
        node.classList.add('w-' + kind);
        applySize(node, source, axis);
        parent.appendChild(node);
    }

    children(node, source, axis) {
        for (const child of source.children) this.add(node, child, axis);
    }

    draw_horizontal(source) {
        const node = el('div', 'layout row');
        this.children(node, source, 'row');
        return node;
    }

    draw_vertical(source) {
        const node = el('div', 'layout col');
        this.children(node, source, 'column');
        return node;
    }

    draw_gap() {
        return el('div', 'gap');
    }

    draw_box(source) {
        const hidden = kidText(source, 'hide') === 'T';
        const node = el(hidden ? 'div' : 'fieldset', 'box');
        // A box's caption names its values' unit as a label does.
        const text = textOf(kid(source, 'text'));
        const caption = this.context.units ? withoutUnit(text, this.context.units) : text;
        if (!hidden && caption.trim()) node.appendChild(el('legend', '', caption));
        applyCommon(node, source);
        const inner = el('div', 'layout col');
        this.boxes.push(new Map());
        this.children(inner, source, 'column');
        this.boxes.pop();
        node.appendChild(inner);
        return node;
    }

    draw_tab(source) {
        const node = el('div', 'tabs');
        const bar = el('div', 'tabbar');
        bar.setAttribute('role', 'tablist');
        const pages = [];
        // The sheet the page's address keeps for this tab (the tabs are
        // counted in document order), else the document's default.
        const key = this.tabs++;
        const kept = this.context.sheets ? this.context.sheets.get(key) : undefined;
        const count = kids(source, 'sheet').length;
        const chosen = Number.isInteger(kept) && kept >= 0 && kept < count ? kept : Number(kidText(source, 'defaultSheet', '0'));
        kids(source, 'sheet').forEach((sheet, i) => {
            const button = el('button', 'tab', textOf(kid(sheet, 'text')));
            button.type = 'button';
            button.setAttribute('role', 'tab');
            const page = el('div', 'layout col sheet');
            this.kinds.add('sheet');
            this.children(page, sheet, 'column');
            const show = () => {
                pages.forEach((p, j) => { p.hidden = j !== i; });
                [...bar.children].forEach((b, j) => b.setAttribute('aria-selected', String(j === i)));
            };
            button.addEventListener('click', () => {
                show();
                if (this.context.sheets) this.context.sheets.set(key, i);
                alignColumns(node.closest('.view'));
            });
            bar.appendChild(button);
            pages.push(page);
            node.appendChild(page);
            if (i === chosen || (i === 0 && chosen >= kids(source, 'sheet').length)) setTimeout(show);
        });
        pages.forEach((p, j) => { p.hidden = j !== chosen; });
        [...bar.children].forEach((b, j) => b.setAttribute('aria-selected', String(j === chosen)));
        node.prepend(bar);
        return node;
    }

    draw_label(source) {
        const text = textOf(kid(source, 'text'));
        const node = el('div', 'label', this.context.units ? withoutUnit(text, this.context.units) : text);
        if (text.trim()) this.lastLabel = text.trim();
        applyFont(node, source);
        applyCommon(node, source);
        return node;
    }

    // The power of ten a variable's value is drawn in against its own
    // units (the document's factor, where the page can name its unit): its
    // zones and scale are compared with the value in that unit, as it shows.
    // A page that draws values as they come (a report) shifts none.
    shiftOf(id, factor) {
        return this.context.shift ? this.context.shift(id, factor) : 0;
    }

    // A value: its number with the unit and decimals of its variable
    // information, coloured by the zone it is in, and drawn only while one
    // of its conditions holds (a value without conditions always is). A
    // value whose document gives the pattern "HH:MM:SS" is a span of
    // seconds, written as one.
    draw_value(source) {
        const variable = kid(source, 'variable');
        const id = kidText(variable, 'id');
        const node = el('div', 'value', '-');
        node.dataset.variable = id;
        applyFont(node, source);
        applyCommon(node, source);
        const zones = kids(source, 'zone');
        const decimals = decimalsOf(variable);
        const factor = factorOf(variable);
        const shift = this.shiftOf(id, factor);
        const pf = kidText(source, 'type') === 'PF';
        const span = kidText(source, 'pattern').toUpperCase() === 'HH:MM:SS';
        const conditions = conditionsOf(source);
        const live = new Map();
        let last;
        const draw = () => {
            const entry = last;
            const holds = anyHolds(conditions, live);
            node.classList.toggle('unmet', !holds);
            node.dataset.shown = String(holds);
            const spanned = span && entry && entry.text === undefined;
            node.textContent = !holds ? '' : spanned ? formatDuration(entry.value) : this.context.format(id, entry, decimals, factor);
            const x = entry && entry.value;
            const zone = holds && isReading(x) && !pf ? zoneOf(zones, x * Math.pow(10, shift)) : null;
            node.style.color = zone && kid(zone, 'textColor') ? cssColor(kidText(zone, 'textColor')) : '';
            node.style.background = zone && kid(zone, 'backColor') ? cssColor(kidText(zone, 'backColor')) : '';
        };
        draw();
        this.bindings.push({ id, update: (entry) => { last = entry; draw(); } });
        for (const c of new Set(conditions.map((k) => k.id))) {
            this.bindings.push({ id: c, update: (entry) => { live.set(c, entry && entry.value); draw(); } });
        }
        return node;
    }

    // An on/off value: its state in its option words (the variable
    // information's), in a chip; a 0 or 1 without words is a lamp, lit or
    // not; '-' only where the variable has no value.
    draw_digitalValue(source) {
        const variable = kid(source, 'variable');
        const id = kidText(variable, 'id');
        const node = el('div', 'value digital');
        const shown = el('span', 'chip', '-');
        node.appendChild(shown);
        node.dataset.variable = id;
        applyFont(node, source);
        applyCommon(node, source);
        this.bindings.push({
            id,
            update: (entry) => {
                const x = entry && entry.value;
                const reading = isReading(x);
                const words = reading ? (this.context.states && this.context.states(id, x)) || '' : '';
                shown.textContent = entry && entry.text !== undefined ? entry.text : reading ? words || formatNumber(x, 0) : '-';
                node.dataset.state = !reading ? 'none' : x !== 0 ? 'on' : 'off';
                node.dataset.lamp = String(reading && !words && (x === 0 || x === 1));
            },
        });
        return node;
    }

    // A bar (or gauge) of one or more variables: the value (its variable at
    // the top, or the first) fills the bar between the ends of its zones, the
    // zones drawn in their bar colours under it; a maximum and a minimum
    // (variables at the bottom, right and left) are marks on the bar with
    // their figures under it. Its text names it ("L1", "III"). The bars of
    // one box whose variables have alike limits share one scale.
    draw_bar(source) {
        const variables = kids(source, 'variable').map((v) => ({
            id: kidText(v, 'id'), decimals: decimalsOf(v), factor: factorOf(v),
            position: kidText(v, 'position'), align: kidText(v, 'align'),
        })).filter((v) => v.id);
        const main = variables.find((v) => v.position === 'TOP') || variables[0];
        const vertical = kidText(source, 'orientation') === 'VERTICAL';
        const node = el('div', 'bar ' + (vertical ? 'upright' : 'across'));
        node.dataset.orientation = vertical ? 'vertical' : 'horizontal';
        applyCommon(node, source);
        const caption = textOf(kid(source, 'text')).trim();
        const head = el('div', 'barhead');
        if (caption) head.appendChild(el('span', 'barcaption', caption));
        const text = el('span', 'bartext', '-');
        head.appendChild(text);
        const track = el('div', 'track');
        const fill = el('div', 'fill');
        const zones = kids(source, 'zone');
        let low = Infinity;
        let high = -Infinity;
        for (const z of zones) {
            if (kid(z, 'begin')) low = Math.min(low, Number(kidText(z, 'begin')));
            if (kid(z, 'end')) high = Math.max(high, Number(kidText(z, 'end')));
        }
        const fixed = Number.isFinite(low) && Number.isFinite(high) && high > low;
        const along = (share) => Math.max(0, Math.min(1, share)) * 100 + '%';
        const place = (part, from, to) => {
            part.style[vertical ? 'bottom' : 'left'] = along(from);
            part.style[vertical ? 'height' : 'width'] = along(to - from);
        };
        // A zone's band in the bar's own colour for it (its back colour where
        // it gives none); a zone that gives neither draws no band.
        const bandColour = (z) => cssColor(kidText(z, 'barColor')) || cssColor(kidText(z, 'backColor'));
        if (fixed) {
            for (const z of zones) {
                const colour = bandColour(z);
                if (!colour) continue;
                const b = kid(z, 'begin') ? Number(kidText(z, 'begin')) : low;
                const e = kid(z, 'end') ? Number(kidText(z, 'end')) : high;
                const band = el('div', 'zone');
                place(band, (b - low) / (high - low), (e - low) / (high - low));
                band.style.background = colour;
                track.appendChild(band);
            }
        }
        track.appendChild(fill);
        const marks = el('div', 'barmarks');
        node.append(head, track, marks);
        if (!main) return node;
        node.dataset.variable = main.id;
        const shift = this.shiftOf(main.id, main.factor);
        const scaleOf = Math.pow(10, shift);
        // Without zones the bar is drawn against the variable's own limits
        // (its information's range, in the unit the value is shown in; from 0
        // where it gives only a lower end, up to a round figure above the
        // largest value seen in its box).
        const limits = !fixed && this.context.limits ? this.context.limits(main.id) : null;
        const scale = fixed ? { low, high, grows: false, bars: [] }
            : limits ? this.sharedScale({ low: limits.low * scaleOf, high: limits.high * scaleOf, grows: limits.grows }) : null;
        track.hidden = !scale;
        const seen = new Map();
        const others = variables.filter((v) => v !== main).map((v) => {
            const mark = el('div', 'barmark ' + (v.align === 'LEFT' ? 'min' : 'max'));
            const figure = el('span', 'barfigure ' + (v.align === 'LEFT' ? 'min' : 'max'), '-');
            figure.dataset.variable = v.id;
            mark.hidden = true;
            track.appendChild(mark);
            marks.appendChild(figure);
            return { ...v, mark, figure };
        });
        // Its annotations (a relay's pre-alarm and trip levels): a tick at
        // their value, their words as its tooltip.
        const notes = kids(source, 'annotation').map((a) => {
            const tick = el('div', 'barnote');
            tick.title = textOf(kid(a, 'text')).trim();
            tick.dataset.value = kidText(a, 'value');
            track.appendChild(tick);
            return { tick, value: Number(kidText(a, 'value')) };
        });
        const share = (x) => (scale.high > scale.low ? (x - scale.low) / (scale.high - scale.low) : 0);
        const redraw = () => {
            if (!scale) return;
            for (const note of notes) {
                note.tick.hidden = !Number.isFinite(note.value);
                if (Number.isFinite(note.value)) note.tick.style[vertical ? 'bottom' : 'left'] = along(share(note.value));
            }
            node.dataset.scale = `${scale.low}..${scale.high}`;
            const x = seen.get(main.id);
            place(fill, 0, isReading(x) ? share(x) : 0);
            node.dataset.share = isReading(x) ? String(Math.max(0, Math.min(1, share(x)))) : '';
            const zone = isReading(x) ? zoneOf(zones, x) : null;
            fill.style.background = (zone && bandColour(zone)) || '';
            for (const o of others) {
                const y = seen.get(o.id);
                o.mark.hidden = !isReading(y);
                if (isReading(y)) o.mark.style[vertical ? 'bottom' : 'left'] = along(share(y));
            }
        };
        if (scale) scale.bars.push({ redraw, seen });
        const grow = () => {
            if (!scale || !scale.grows) return;
            let top = scale.high;
            for (const bar of scale.bars) for (const y of bar.seen.values()) if (isReading(y) && y > top) top = roundUp(y);
            if (top === scale.high) return;
            scale.high = top;
            for (const bar of scale.bars) bar.redraw();
        };
        this.bindings.push({ id: main.id, update: (entry) => {
            text.textContent = this.context.format(main.id, entry, main.decimals, main.factor);
            seen.set(main.id, entry && isReading(entry.value) ? entry.value * scaleOf : NaN);
            grow();
            redraw();
        } });
        for (const o of others) {
            const own = Math.pow(10, this.shiftOf(o.id, o.factor));
            this.bindings.push({ id: o.id, update: (entry) => {
                o.figure.textContent = this.context.format(o.id, entry, o.decimals, o.factor);
                seen.set(o.id, entry && isReading(entry.value) ? entry.value * own : NaN);
                grow();
                redraw();
            } });
        }
        return node;
    }

    // The scale a bar of the box being drawn takes from its variable's
    // limits: one for every bar of the box whose limits are alike.
    sharedScale(limits) {
        const box = this.boxes[this.boxes.length - 1];
        const key = `${limits.low}|${limits.grows ? '' : limits.high}|${limits.grows}`;
        if (box && box.has(key)) return box.get(key);
        const scale = { ...limits, bars: [] };
        if (box) box.set(key, scale);
        return scale;
    }

    // The device's status in words, in the colours of its state.
    draw_status(source) {
        const node = el('div', 'status', '-');
        applyFont(node, source);
        const states = kids(source, 'state');
        this.bindings.push({
            id: '@STATUS',
            update: (entry) => {
                const code = entry && entry.value;
                const state = states.find((s) => Number(kidText(s, 'value')) === code);
                node.textContent = state ? textOf(kid(state, 'text')) : this.context.statusWords(code);
                node.style.background = state ? cssColor(kidText(state, 'backgroundColor')) : '';
                node.style.color = state ? cssColor(kidText(state, 'textColor')) : '';
                node.dataset.status = String(code);
            },
        });
        return node;
    }

    // A check box: bound to a variable (a live state) or naming variables
    // to choose (a selection).
    draw_check(source) {
        const node = el('label', 'check');
        const box = el('input');
        box.type = 'checkbox';
        const variable = kid(source, 'variable');
        const selects = kids(source, 'check').map((c) => c.textContent);
        // A variable's description: its name where the table lacks a text.
        const name = variable ? kidText(variable, 'id') : selects.join(' ') || kidText(source, 'id');
        node.append(box, el('span', '', textOf(kid(source, 'text'), name)));
        if (variable) {
            const id = kidText(variable, 'id');
            box.disabled = true;
            this.bindings.push({ id, update: (entry) => { box.checked = !!(entry && isReading(entry.value) && entry.value !== 0); } });
        } else {
            box.value = selects.join(' ') || kidText(source, 'id');
            box.checked = kidText(source, 'selected') === 'T';
            this.inputs.push(box);
        }
        return node;
    }

    draw_multiCheck(source) {
        return this.draw_check(source);
    }

    // Inputs of a forcing or set-up page: enabled only where the user may act.
    // A control's own caption that only repeats the label drawn just before
    // it ("Digital output 1" above "Digital output 1") is not drawn again;
    // it stays the control's name for a screen reader.
    input(source, control) {
        const node = el('label', 'input');
        const caption = textOf(kid(source, 'text')).trim();
        control.setAttribute('aria-label', caption || this.lastLabel || '');
        if (caption && caption === this.lastLabel) node.append(control);
        else node.append(el('span', '', caption), control);
        this.lastLabel = '';
        control.dataset.variable = kidText(kid(source, 'variable'), 'id') || kidText(source, 'id');
        control.disabled = !this.context.canAct || kidText(source, 'enabled', 'T') === 'F';
        this.inputs.push(control);
        return node;
    }

    // An edit field: its text is the variable's current value (empty where
    // it has none), written plainly so that it can be sent back as it is. A
    // numeric field keeps the range and decimals its document gives.
    draw_edit(source) {
        const control = el('input');
        control.type = 'text';
        const numeric = kidText(source, 'type') === 'NUMERIC';
        if (numeric) control.inputMode = 'decimal';
        control.readOnly = kidText(source, 'readOnly') === 'T';
        const shown = kid(kid(source, 'text'), 'textValue');
        const current = shown ? readNumber(kidText(shown, 'value')) : NaN;
        let value = kidText(source, 'value');
        // The current value in the form the page reads typed numbers in
        // (its decimal point, no thousands separators).
        const places = Math.max(0, Math.min(9, Number(kidText(shown, 'decimals', '0')) || 0));
        if (!value && shown) value = isReading(current) ? current.toLocaleString(undefined, { useGrouping: false,
            minimumFractionDigits: places, maximumFractionDigits: places }) : '';
        else if (!value) value = textOf(kid(source, 'text'));
        control.value = value === '-' ? '' : value;
        if (numeric) {
            control.range = { min: readNumber(kidText(source, 'minValue')), max: readNumber(kidText(source, 'maxValue')),
                decimals: readNumber(kidText(source, 'decimals')) };
        }
        const node = el('label', 'input');
        node.appendChild(control);
        if (this.lastLabel) control.setAttribute('aria-label', this.lastLabel);
        this.lastLabel = '';
        control.dataset.variable = kidText(source, 'id');
        control.disabled = !this.context.canAct || kidText(source, 'enabled', 'T') === 'F';
        this.inputs.push(control);
        return node;
    }

    draw_comboBox(source) {
        const control = el('select');
        for (const option of kids(source, 'option')) {
            const o = el('option', '', textOf(kid(option, 'text')) || kidText(option, 'value'));
            o.value = kidText(option, 'value');
            if (kidText(option, 'selected') === 'T') o.selected = true;
            control.appendChild(o);
        }
        return this.input(source, control);
    }

    draw_radioButton(source) {
        const control = el('select');
        for (const option of kids(source, 'option')) {
            const o = el('option', '', textOf(kid(option, 'text')));
            o.value = kidText(option, 'value');
            control.appendChild(o);
        }
        return this.input(source, control);
    }

    draw_dateSelectionControl(source) {
        const control = el('input');
        control.type = 'datetime-local';
        return this.input(source, control);
    }

    // A command of the view: its control stays disabled until the page
    // allows the right it needs and, where it has conditions, while they
    // hold; run(values) asks the page to carry it out.
    command(source, right, run) {
        const node = el('button', 'act cmd', textOf(kid(source, 'text')));
        node.type = 'button';
        node.appendChild(this.image(source));
        node.disabled = true;
        const command = { right, control: node, ready: kidText(source, 'enabled', 'T') !== 'F' && !!run, live: new Map() };
        node.dataset.right = right;
        if (run) node.addEventListener('click', () => { if (!node.disabled) this.context.act && this.context.act(run(command.live)); });
        this.commands.push(command);
        this.inputs.push(node);
        return command;
    }

    // Lets the commands that need the right run (their own conditions
    // permitting).
    allow(right) {
        this.allowed.add(right);
        this.refreshCommands();
    }

    refreshCommands() {
        for (const c of this.commands) c.control.disabled = !(c.ready && this.allowed.has(c.right) && (!c.holds || c.holds()));
    }

    // Feeds the command the live values of the variables its conditions
    // watch.
    watch(command, ids) {
        for (const id of ids) this.bindings.push({ id, update: (entry) => {
            command.live.set(id, entry && entry.value);
            this.refreshCommands();
        } });
    }

    // Forcing variables to the values the widget holds: a DIRECT value is
    // sent as it stands, a USER value is the operator's (offered first).
    // A variable with conditions is forced only while one of them holds;
    // the button is enabled while one of its enabling conditions does.
    draw_forceValues(source) {
        const variables = kids(source, 'variable').map((v) => ({
            id: kidText(v, 'id'), value: kidText(v, 'value'), user: kidText(v, 'type') === 'USER', conditions: conditionsOf(v),
        })).filter((v) => v.id);
        const enabling = conditionsOf(source);
        const message = textOf(kid(kid(source, 'requestMsg'), 'text'));
        const label = textOf(kid(source, 'text'));
        const command = this.command(source, 'force', (live) => ({
            kind: 'force', label, message,
            variables: variables.filter((v) => anyHolds(v.conditions, live)).map(({ id, value, user }) => ({ id, value, user })),
        }));
        if (!variables.length) command.ready = false;
        command.holds = () => anyHolds(enabling, command.live) && variables.some((v) => anyHolds(v.conditions, command.live));
        this.watch(command, [...enabling, ...variables.flatMap((v) => v.conditions)].map((c) => c.id));
        if (!label && !kid(source, 'image')) command.control.textContent = t(W.force);
        return command.control;
    }

    // A value shown as the condition it meets: the first whose range holds
    // the value, else the default condition (the one without a variable). A condition with
    // values to force makes the display a command. Its state is said in
    // words on every screen: the display's text, else its picture with the
    // words of its tooltip beside it (a phone shows no tooltip), else the
    // words of the value itself (its enumeration's, or its number); '-'
    // only where the variable has no value. An indicator of a variable
    // carries its state (on for a value other than 0, off for 0, none); one
    // whose view gives no words for it is drawn as a lamp, green when lit.
    draw_valueCondition(source) {
        const node = el('div', 'value cond');
        applyFont(node, source);
        applyCommon(node, source);
        const conditions = kids(source, 'condition').map(rangeOf);
        const fallback = conditions.find((c) => !c.id);
        const watched = [...new Set(conditions.map((c) => c.id).filter(Boolean))];
        const shown = el('span', 'condtext', '-');
        node.appendChild(shown);
        node.watched = watched;
        node.worded = conditions.some((c) => kid(c.source, 'text'));
        if (watched.length) node.dataset.variable = watched.join(' ');
        let current = null;
        const forcing = conditions.some((c) => kid(c.source, 'forceValues'));
        const command = forcing ? this.command(source, 'force', () => {
            const f = kid(current && current.source, 'forceValues');
            return {
                kind: 'force', label: shown.textContent, message: textOf(kid(kid(f, 'requestMsg'), 'text')),
                variables: kids(f, 'variable').map((v) => ({ id: kidText(v, 'id'), value: kidText(v, 'value'), user: false })),
            };
        }) : null;
        if (command) {
            command.holds = () => !!(current && kid(current.source, 'forceValues'));
            command.control.replaceChildren(shown);
            node.appendChild(command.control);
        }
        const live = new Map();
        const show = () => {
            current = conditions.find((c) => c.id && anyHolds([c], live)) || fallback || null;
            const display = current && current.source;
            const text = display ? textOf(kid(display, 'text')) : '';
            const picture = display && kid(display, 'image');
            const tip = kid(display, 'tooltip');
            const tipText = tip ? textOf(kid(tip, 'text') || tip).trim() : '';
            const x = watched.length ? live.get(watched[0]) : undefined;
            const reading = watched.length > 0 && isReading(x);
            const state = !watched.length ? '' : !reading ? 'none' : x !== 0 ? 'on' : 'off';
            // A picture the document holds is the state itself: beside it
            // only words (its tooltip's, the value's options), never the bare
            // number. A picture the document names but does not hold leaves
            // the display to its words.
            const drawn = picture && !text.trim() ? this.image(display) : null;
            const pictured = !!(drawn && drawn.getAttribute('src'));
            // A variable without a value shows none, whichever display its
            // default condition holds.
            const options = reading && this.context.states ? this.context.states(watched[0], x) : '';
            const valueWords = reading ? options || (pictured ? '' : formatNumber(x, 0)) : '';
            const words = text.trim() ? text : tipText || (watched.length ? valueWords : '');
            shown.replaceChildren();
            shown.removeAttribute('style');
            // No range holds the value and the widget has no default: it
            // draws nothing (a relay's note for a channel with nothing to say).
            const nothing = reading && !current;
            if (watched.length && !reading) shown.textContent = '-';
            else if (nothing) shown.textContent = '';
            else {
                if (pictured) shown.appendChild(drawn);
                if (words || !pictured) shown.appendChild(document.createTextNode(words || '-'));
                if (text) applyFont(shown, display);
            }
            node.dataset.pictured = String(pictured);
            if (state) node.dataset.state = nothing ? 'none' : state;
            // The value the display stands for ('' for none).
            node.dataset.value = reading ? String(x) : '';
            // Where the view gives no words, a value of 0 or 1 is a lamp,
            // lit or not; words the view gives carry no colour of ours.
            node.dataset.lamp = String(reading && !pictured && !text.trim() && !tipText && (x === 0 || x === 1));
            node.title = tipText;
            if (command) this.refreshCommands();
        };
        show();
        for (const id of watched) {
            this.bindings.push({ id, update: (entry) => { live.set(id, entry && entry.value); show(); } });
        }
        return node;
    }

    // Beside a condition of text on the same variables, an indicator that
    // has only pictures or tooltips shows its state as a coloured mark, its
    // words left to its neighbour (they stay for a screen reader).
    markTwins(out) {
        for (const node of out.querySelectorAll('.cond')) {
            if (node.worded || !node.watched || !node.watched.length) continue;
            const twin = [...node.parentElement.children].find((o) => o !== node && o.classList.contains('cond') &&
                o.worded && String(o.watched) === String(node.watched));
            if (twin) node.classList.add('mark');
        }
    }

    image(source, name = 'image') {
        const image = kid(source, name);
        const img = el('img', 'picture');
        img.alt = '';
        if (!image) return img;
        const data = kidText(image, 'image64') || this.images.get(kidText(image, 'imageId'));
        if (data) img.src = 'data:image/png;base64,' + data;
        return img;
    }

    draw_staticImage(source) {
        const node = el('div', 'imagebox');
        node.appendChild(this.image(source));
        applyCommon(node, source);
        return node;
    }

    draw_dynamicImage(source) {
        const node = el('div', 'imagebox');
        const img = this.image(source);
        node.appendChild(img);
        const id = kidText(kid(source, 'variable'), 'id');
        const pictures = kids(source, 'image');
        if (id && pictures.length > 1) {
            this.bindings.push({ id, update: (entry) => {
                const x = entry && entry.value;
                const pick = pictures[isReading(x) ? Math.max(0, Math.min(pictures.length - 1, Math.round(x))) : 0];
                const data = kidText(pick, 'image64') || this.images.get(kidText(pick, 'imageId'));
                if (data) img.src = 'data:image/png;base64,' + data;
            } });
        }
        return node;
    }

    draw_fireSensor(source) {
        return this.draw_dynamicImage(source);
    }

    // Buttons that open another page of the client.
    link(source, label, target) {
        const node = el('button', 'link', label || '');
        node.type = 'button';
        node.appendChild(this.image(source));
        node.addEventListener('click', () => this.context.navigate && this.context.navigate(...target));
        return node;
    }

    draw_showDevice(source) {
        return this.link(source, textOf(kid(source, 'text')) || kidText(source, 'device'), ['device', kidText(source, 'device')]);
    }

    draw_showDeviceEvents(source) {
        return this.link(source, textOf(kid(source, 'text')) || t(W.activeEvents), ['home']);
    }

    logger(source, kind) {
        const vars = kids(source, 'variable').map((v) => kidText(v, 'id')).filter(Boolean);
        const label = textOf(kid(source, 'text')) || t(kind === 'table' ? W.table : W.graph);
        const node = this.link(source, label, [kind, { var: vars, groupBy: kidText(source, 'groupBy') || 'DAY', period: kidText(source, 'period') || undefined }]);
        // A table or graph of variables none of which keeps records would be
        // empty: it is not offered.
        if (this.context.keepsRecords && vars.length && !vars.some(this.context.keepsRecords)) node.hidden = true;
        return node;
    }

    draw_showTable(source) {
        return this.logger(source, 'table');
    }

    draw_showGraph(source) {
        return this.logger(source, 'graph');
    }

    // Resetting the device's maxima and minima: the page asks which.
    draw_resetMaxMin(source) {
        const device = kidText(source, 'device');
        return this.command(source, 'system', device ? () => ({ kind: 'reset', device }) : null).control;
    }

    // Resetting the maximum demand the widget names (a variable of its
    // device).
    draw_resetMaximeter(source) {
        const id = kidText(source, 'id');
        const device = kidText(source, 'device');
        const names = device && id.startsWith(device + '.');
        return this.command(source, 'system', names ? () => ({ kind: 'resetVariables', ids: [id] }) : null).control;
    }

    // Opening the device's set-up page with the widget's parameters.
    draw_setupDialog(source) {
        const params = {};
        for (const p of kids(source, 'parameter')) params[kidText(p, 'id')] = kidText(p, 'value');
        const device = kidText(source, 'id');
        const command = this.command(source, 'setup', device ? () => ({ kind: 'setup', device, params }) : null);
        command.setup = { device, params };
        return command.control;
    }

    // A verbatim XML fragment of a view (no model writes one; the widget
    // vocabulary's own is named "custom"): its text.
    draw_custom(source) {
        return el('div', 'label', source.textContent.trim());
    }

    // No device offers a filter page: the button is drawn, never enabled.
    draw_filterDialog(source) {
        return this.command(source, 'setup', null).control;
    }

    // A phasor diagram: one arrow per variable pair, angles in degrees.
    draw_fasorGraph(source) {
        const svgNs = 'http://www.w3.org/2000/svg';
        const svg = document.createElementNS(svgNs, 'svg');
        svg.setAttribute('viewBox', '-110 -110 220 220');
        svg.classList.add('fasor');
        const circle = document.createElementNS(svgNs, 'circle');
        circle.setAttribute('r', '100');
        svg.appendChild(circle);
        const node = el('div', 'fasorbox');
        node.appendChild(svg);
        for (const v of kids(source, 'variable')) {
            const id = kidText(v, 'id');
            const line = document.createElementNS(svgNs, 'line');
            line.setAttribute('x1', '0');
            line.setAttribute('y1', '0');
            const colour = cssColor(kidText(v, 'color'));
            if (colour) line.setAttribute('stroke', colour);
            svg.appendChild(line);
            if (id) this.bindings.push({ id, update: (entry) => {
                const a = entry && isReading(entry.value) ? (entry.value * Math.PI) / 180 : 0;
                line.setAttribute('x2', String(90 * Math.cos(a)));
                line.setAttribute('y2', String(-90 * Math.sin(a)));
            } });
        }
        return node;
    }

    // A small live graph of a screen: the variables' latest values.
    draw_scadaGraph(source) {
        const node = el('div', 'label', textOf(kid(kid(source, 'title'), 'text')) || textOf(kid(source, 'text')));
        for (const v of kids(source, 'variable')) {
            const id = kidText(v, 'id');
            const line = el('div', 'value', '-');
            node.appendChild(line);
            this.bindings.push({ id, update: (entry) => { line.textContent = this.context.format(id, entry, 2); } });
        }
        return node;
    }

    // Car park signs and sensors: their variable's value and caption.
    parking(source) {
        const node = el('div', 'parking', textOf(kid(source, 'text')));
        const id = kidText(kid(source, 'variable'), 'id');
        if (id) {
            const v = el('div', 'value', '-');
            node.appendChild(v);
            this.bindings.push({ id, update: (entry) => { v.textContent = this.context.format(id, entry, 0); } });
        }
        return node;
    }

    draw_parkingDisplay(source) { return this.parking(source); }
    draw_parkingNPVMS(source) { return this.parking(source); }
    draw_parkingREJES(source) { return this.parking(source); }
    draw_parkingDazidIveruru(source) { return this.parking(source); }
    draw_parkingSensor(source) { return this.parking(source); }

    // Plain text and dates of a report or a screen.
    draw_textDate(source) {
        return el('div', 'label', formatDate(kidText(source, 'date'), kidText(source, 'pattern')));
    }

    draw_text(source) {
        return el('div', 'label', textOf(source));
    }

    // Feeds the values of one refresh to every widget bound to them.
    update(values) {
        for (const binding of this.bindings) binding.update(values.get(binding.id));
        for (const view of this.drawn || []) alignColumns(view);
    }

    variables() {
        return [...new Set(this.bindings.map((b) => b.id))];
    }
}

// The rows of a view that share their columns (a row of headers, "L1 L2
// L3 III", and the rows of values under it, in one box or in boxes one
// under the other) keep them in line when a value or a state's words need
// more room than the document's share of the width: each column then takes
// the room its widest cell needs, in every such row alike, and the rest of
// the width is shared by the document's sizes. Rows share their columns
// when their cells of a size in % are the same sizes in the same order (a
// caption on a line of its own, as on a phone, is no column). Rows whose
// cells all fit the document's shares are left as they are.
const documentFlex = new WeakMap();
export function alignColumns(view) {
    if (!view || !view.isConnected) return;
    const cellsOf = (row) => [...row.children].filter((c) => /%$/.test(c.dataset.size || '') && c.offsetParent !== null &&
        getComputedStyle(c).flexBasis !== '100%');
    const groups = new Map();
    for (const row of view.querySelectorAll('.layout.row')) {
        if (row.offsetParent === null) continue;
        const cells = cellsOf(row);
        if (cells.length < 2) continue;
        const key = Math.round(row.clientWidth) + ':' + cells.map((c) => c.dataset.size).join(',');
        (groups.get(key) || groups.set(key, []).get(key)).push(cells);
    }
    const all = [...groups.values()].filter((rows) => rows.length > 1);
    const cells = all.flat(2);
    for (const c of cells) {
        if (!documentFlex.has(c)) documentFlex.set(c, c.style.flex);
        c.style.flex = documentFlex.get(c);
    }
    // The groups where a cell took more room than its column has in
    // another row (a value wider than its share keeps its whole text).
    const width = (c) => c.getBoundingClientRect().width;
    const apart = all.filter((rows) => rows[0].some((_, k) => {
        const widths = rows.map((row) => width(row[k]));
        return Math.max(...widths) - Math.min(...widths) > 1;
    }));
    // Each cell at the width of its content, then each column's widest. A
    // cell that lays its parts on two lines where they do not fit side by
    // side (a value and its command) needs only its widest part.
    const measured = apart.flat(2);
    for (const c of measured) c.style.flex = '0 0 auto';
    const partsOf = (c) => {
        let row = c;
        while (row.matches('.layout.col') && row.children.length === 1) row = row.children[0];
        return row.matches('.layout.row') && getComputedStyle(row).flexWrap === 'wrap' && row.children.length
            ? [...row.children] : null;
    };
    const need = (c) => {
        const parts = partsOf(c);
        return parts ? Math.max(...parts.map((part) => Math.ceil(part.getBoundingClientRect().width)))
            : Math.ceil(c.getBoundingClientRect().width);
    };
    const needs = apart.map((rows) => rows[0].map((_, k) => Math.max(...rows.map((r) => need(r[k])))));
    // Where the columns' needs pass the row's width, the columns without a
    // value (captions, whose words may take two lines) give the room back,
    // alike in every row, so that the last column stays inside its box.
    apart.forEach((rows, g) => {
        const yields = rows[0].map((_, k) => rows.every((r) => !r[k].matches('.value')));
        for (const row of rows) row.forEach((c, k) => {
            c.style.flex = `${parseFloat(c.dataset.size) || 1} ${yields[k] ? 1 : 0} ${needs[g][k]}px`;
        });
    });
}

export { formatNumber };
