// The pages of the client, one hash route each:
//   #/                    the site: device tree, events
//   #/device/ID?view=V    a device's views, live
//   #/select/ID           the variables to show in a table or graph
//   #/table?...  #/graph?...   the logger's table and graph
//   #/force/ID            forcing the device's variables
//   #/setup/ID?...        a device's set-up page
//   #/reports, #/report/ID
import { getJson, getXml, putJson, putXml, query, kid, kids, kidText, list, counters, refusals, HttpError } from './api.js';
import { startLanguage, loadTexts, textIdsOf, textOf, t, W, jsonText, unitText, formatNumber, formatDate, parseStamp } from './lang.js';
import { ViewRenderer } from './view.js';
import { drawToolbar, drawTable, drawGraph } from './logger.js';

const main = document.getElementById('main');
const crumbs = document.getElementById('crumbs');
let page = { stop() {} };
let statusText = null;

// The rights the signed-in user has shown to hold, learnt from answers
// that need them: the system area once the status answered, the forcing
// and set-up rights of a device once a page that needs them answered. Kept
// for this page's life only: a reload or another login starts again.
const rights = { system: false, force: new Set(), setup: new Set() };
const METRICS = { cxDpi: 96, cyDpi: 96, fontHeight: 13 };
refusals.add(() => { rights.force.clear(); rights.setup.clear(); });

function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
}

function link(href, text) {
    const a = el('a', '', text);
    a.href = href;
    return a;
}

// A failed request said in the language tables' words, with what was
// asked for.
function failure(error, what = '') {
    const box = el('div', 'message error');
    box.setAttribute('role', 'alert');
    const refused = error instanceof HttpError && [401, 403, 404].includes(error.status);
    box.textContent = (refused ? t(W.notAllowed) : t(W.noAnswer)) + (what ? ` (${what})` : '');
    if (!(error instanceof HttpError)) console.error(error);
    return box;
}

function setCrumbs(...items) {
    crumbs.replaceChildren();
    items.forEach((item, i) => {
        if (i) crumbs.append(' \u203a ');
        crumbs.append(typeof item === 'string' ? el('span', '', item) : item);
    });
}

// Device status: its words and its colour class.
const STATUS_TEXTS = { 1: W.ok, 17: 33066, 129: 34440, 4: 33067, 2: 190, 18: 186, 34: 24511, 66: 188, 130: 189, 258: 33068, 514: 34658, 513: 36138 };
// The status of a device in the tree, by the name of its picture: its
// words and its colour class.
const TREE_STATUS = {
    STATUS_OK: [W.ok, 'st-ok'], STATUS_OK_WARNING: [W.okWarningBelow, 'st-warn'],
    STATUS_OK_ERROR: [W.okFaultBelow, 'st-warn'], STATUS_WARNING: [W.warning, 'st-warn'],
    STATUS_ERROR: [W.fault, 'st-bad'], STATUS_FAIL: [W.fault, 'st-bad'],
    STATUS_NOINIT: [33067, 'st-idle'], STATUS_BADCONNECTION: [186, 'st-bad'], STATUS_TIMEOUT: [24511, 'st-bad'],
    STATUS_BADDEVICE: [188, 'st-bad'], STATUS_BADPHASE: [189, 'st-bad'], STATUS_BADVERSION: [33068, 'st-bad'],
    STATUS_ZMODEM: [33066, 'st-ok'], STATUS_DOWNLOAD_FILE: [34440, 'st-ok'], STATUS_SDERROR: [34658, 'st-bad'],
    STATUS_BATTERY_WARNING: [36138, 'st-warn'], STATUS_COMM_DISABLED: [W.commDisabled, 'st-idle'],
    STATUS_PLAY: [W.playing, 'st-ok'], STATUS_STOP: [W.stopped, 'st-idle'],
};

function treeBadge(imageId) {
    const [id, cls] = TREE_STATUS[imageId] || [null, 'st-unknown'];
    const b = el('span', 'badge ' + cls, id === null ? '-' : t(id));
    b.dataset.status = imageId || '';
    return b;
}

export const STATUS_TEXT_IDS = [...Object.values(STATUS_TEXTS), ...Object.values(TREE_STATUS).map(([id]) => id)];

function statusWords(code) {
    if (!Number.isFinite(code)) return '-';
    if (STATUS_TEXTS[code]) return t(STATUS_TEXTS[code]);
    return (code & 1) ? t(W.ok) : t(W.outOfReach);
}

function statusClass(code) {
    if (!Number.isFinite(code)) return 'st-unknown';
    if (code === 513) return 'st-warn';
    if (code & 1) return 'st-ok';
    if (code === 4 || code === 2) return 'st-idle';
    return 'st-bad';
}

function statusBadge(code) {
    const b = el('span', 'badge ' + statusClass(code), statusWords(code));
    b.dataset.status = String(code);
    return b;
}

// ---- the site ----------------------------------------------------------

async function homePage() {
    setCrumbs(t(W.site));
    const [tree, info, active, notified, reports] = await Promise.all([
        getJson('html5Api/devicesStatus.json'),
        getJson('html5Api/devicesInfo.json').catch(() => null),
        getJson('html5Api/eventsActived.json').catch(() => null),
        getJson('html5Api/eventsNotified.json').catch(() => null),
        getJson('html5Api/reportsTree.json').catch(() => null),
    ]);
    await loadTexts([...textIdsOf(tree), ...textIdsOf(active), ...textIdsOf(notified), ...textIdsOf(reports)]);
    const root = tree && tree.statusTree;
    const devices = new Map(list(root && root.devices && root.devices.device).map((d) => [d.id, d]));
    const section = el('section', 'site');
    section.appendChild(el('h2', '', t(W.devices)));
    const treeList = el('ul', 'tree');
    treeList.id = 'device-tree';
    const addNodes = (parent, nodes) => {
        for (const node of list(nodes)) {
            const d = devices.get(node.id) || { id: node.id, name: node.id };
            const item = el('li', 'node');
            item.dataset.device = node.id;
            const row = el('div', 'noderow');
            const name = d.canMonitor === 'T' ? link('#/device/' + encodeURIComponent(node.id), d.name) : el('span', '', d.name);
            name.classList.add('devname');
            row.append(name, treeBadge(node.imageId));
            if (d.typeDescription) row.appendChild(el('span', 'devtype', d.typeDescription));
            item.appendChild(row);
            if (node.device) {
                const inner = el('ul', 'tree');
                addNodes(inner, node.device);
                item.appendChild(inner);
            }
            parent.appendChild(item);
        }
    };
    addNodes(treeList, root && root.root && root.root.device);
    section.appendChild(treeList);

    const events = el('section', 'events');
    // An event: its name, its description and when it began (an active
    // event's date is given in UTC).
    const eventList = (title, data, key, utc) => {
        events.appendChild(el('h2', '', title));
        const items = list(data && data[key] && data[key].event);
        const ul = el('ul', 'eventlist');
        ul.id = key;
        for (const e of items) {
            if (typeof e !== 'object') continue;
            const li = el('li', 'event');
            li.appendChild(el('strong', '', typeof e.name === 'string' ? e.name : ''));
            if (typeof e.description === 'string' && e.description) li.appendChild(el('span', 'eventtext', ' ' + e.description));
            const stamp = parseStamp(e.dateTime);
            const when = stamp && utc ? new Date(Date.UTC(stamp.getFullYear(), stamp.getMonth(), stamp.getDate(),
                stamp.getHours(), stamp.getMinutes(), stamp.getSeconds())) : stamp;
            if (when) li.appendChild(el('span', 'when', formatDate(when)));
            ul.appendChild(li);
        }
        if (!ul.children.length) ul.appendChild(el('li', 'none', t(W.none)));
        events.appendChild(ul);
    };
    eventList(t(W.activeEvents), active, 'activedEvents', true);
    eventList(t(W.notifiedEvents), notified, 'notifiedEvents', false);
    // The reports the user may open: folders and their reports.
    const leaves = (items) => {
        const ul = el('ul', 'tree');
        for (const leaf of list(items)) {
            if (typeof leaf !== 'object' || leaf.isVisible === 'F') continue;
            const li = el('li');
            li.appendChild(leaf.canBeSelected === 'T'
                ? link('#/report/' + encodeURIComponent(leaf.id), jsonText(leaf.text))
                : el('span', '', jsonText(leaf.text)));
            if (leaf.leaf) li.appendChild(leaves(leaf.leaf));
            ul.appendChild(li);
        }
        return ul;
    };
    const reportTree = leaves(reports && reports.tree && reports.tree.leaf);
    if (reportTree.children.length) {
        events.appendChild(el('h2', '', t(W.reports)));
        events.appendChild(reportTree);
    }
    main.replaceChildren(section, events);
    // The tree follows the devices' status.
    let timer = setInterval(async () => {
        try {
            const fresh = await getJson('html5Api/devicesStatus.json');
            const walk = (nodes) => {
                for (const node of list(nodes)) {
                    const item = treeList.querySelector(`li[data-device="${CSS.escape(node.id)}"] > .noderow > .badge`);
                    if (item) item.replaceWith(treeBadge(node.imageId));
                    walk(node.device);
                }
            };
            walk(fresh && fresh.statusTree && fresh.statusTree.root && fresh.statusTree.root.device);
        } catch (e) { /* the next round tries again */ }
    }, 5000);
    return { stop() { clearInterval(timer); } };
}

// ---- a device ----------------------------------------------------------

async function devicePage(id, params) {
    const [info, varInfo] = await Promise.all([
        getJson('html5Api/devicesInfo.json?' + query({ id })),
        getJson('html5Api/varInfo.json?' + query({ id })),
    ]);
    const device = list(info && info.devices && info.devices.device)[0] || { id, name: id };
    const views = list(device.views && device.views.view);
    await loadTexts(textIdsOf(info));
    const chosen = params.get('view') || (views.find((v) => v.id === 'TEXT') || views[0] || {}).id || 'TEXT';
    setCrumbs(link('#/', t(W.site)), device.name);

    const vars = new Map();
    for (const v of list(varInfo && varInfo.varInfo)) vars.set(v.idEx, v);
    const format = (vid, entry, decimals) => {
        if (!entry) return '-';
        if (entry.text !== undefined) return entry.text;
        const v = vars.get(vid);
        if (v && v.measureUnits === '#DATETIME') return formatDate(entry.raw);
        const d = v ? Number(v.decimals) : decimals;
        const number = formatNumber(entry.value, d);
        const unit = v ? unitText(v.measureUnits, Number(v.unitsFactor)) : '';
        return number === '-' || !unit ? number : `${number}\u00a0${unit}`;
    };

    const head = el('div', 'devhead');
    head.appendChild(el('h2', '', device.name));
    const badge = el('span', 'statusholder');
    badge.id = 'device-status';
    badge.appendChild(statusBadge(NaN));
    head.appendChild(badge);
    const when = el('span', 'when');
    when.id = 'last-reading';
    head.appendChild(when);
    const nav = el('nav', 'viewtabs');
    for (const v of views) {
        const a = link(`#/device/${encodeURIComponent(id)}?view=${encodeURIComponent(v.id)}`, jsonText(v.text) || v.id);
        if (v.id === chosen) a.setAttribute('aria-current', 'page');
        nav.appendChild(a);
    }
    nav.appendChild(link('#/select/' + encodeURIComponent(id), t(W.table) + ' / ' + t(W.graph)));
    nav.appendChild(link('#/force/' + encodeURIComponent(id), t(W.forcing)));
    head.appendChild(nav);

    // The view document; its millimetres are drawn as CSS millimetres.
    const doc = await getXml('devices/varsViewer.xml?' + query({ id, type: chosen, cxDpi: 96, cyDpi: 96, fontHeight: 13 }));
    await loadTexts(textIdsOf(doc));
    const message = el('div', 'message');
    message.id = 'command-message';
    message.setAttribute('role', 'status');
    message.hidden = true;
    const renderer = new ViewRenderer({ format, statusWords, navigate: go, canAct: false,
        act: (command) => runCommand(id, command, message, vars) });
    const drawn = renderer.render(doc);
    if (renderer.unknown.length) console.warn('unknown widget kinds', renderer.unknown);
    allowKnown(renderer, id);
    const unlock = commandsButton(renderer, id, message);
    if (unlock) head.appendChild(unlock);
    main.replaceChildren(head, message, drawn);
    main.dataset.kinds = [...renderer.kinds].join(' ');
    main.dataset.unknown = renderer.unknown.join(' ');

    // One values request a refresh, at the pace the device is read.
    const statusId = `${device.name}.STATUS`;
    let stopped = false;
    let timer = null;
    let lastStamp = null;
    let lastChange = Date.now();
    let pace = 2000;
    const refresh = async () => {
        counters.refreshes++;
        let values = new Map();
        try {
            const answer = await getJson('html5Api/values.json?' + query({ id }));
            for (const v of list(answer && answer.values && answer.values.variable)) {
                if (v.textValue !== undefined) values.set(v.id, { text: v.textValue });
                else values.set(v.id, { value: Number(v.value), raw: v.value });
            }
        } catch (e) {
            if (e instanceof HttpError && e.status === 401) { main.prepend(failure(e)); return; }
        }
        if (stopped) return;
        const status = values.get(statusId);
        const code = status ? status.value : NaN;
        const reachable = Number.isFinite(code) && ((code & 1) || code === 130);
        // A device out of reach shows no figure it does not have now; the
        // time of its last reading stays.
        const stampId = `${device.name}.VDTTM`;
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
        when.textContent = stamp && stamp.raw ? `${t(W.lastReading)}: ${formatDate(stamp.raw)}` : '';
        timer = setTimeout(refresh, pace);
    };
    await refresh();
    return { stop() { stopped = true; clearTimeout(timer); } };
}

// ---- tables and graphs -------------------------------------------------

async function selectPage(id) {
    const [info, selection] = await Promise.all([
        getJson('html5Api/devicesInfo.json?' + query({ id })),
        getJson('html5Api/varsSelection.json?' + query({ id, type: 'SCADA' })),
    ]);
    const device = list(info && info.devices && info.devices.device)[0] || { name: id };
    await loadTexts([...textIdsOf(selection), ...textIdsOf(info)]);
    setCrumbs(link('#/', t(W.site)), link('#/device/' + encodeURIComponent(id), device.name), t(W.variables));
    const form = el('form', 'selection');
    for (const tab of list(selection && selection.varsSelection && selection.varsSelection.tab)) {
        const set = el('fieldset');
        set.appendChild(el('legend', '', jsonText(tab.text)));
        for (const box of list(tab.box)) {
            for (const c of list(box.check)) {
                const label = el('label', 'check');
                const input = el('input');
                input.type = 'checkbox';
                input.name = 'var';
                input.value = c.id;
                label.append(input, el('span', '', jsonText(c.text, c.id)));
                set.appendChild(label);
            }
        }
        form.appendChild(set);
    }
    const message = el('div', 'message');
    const buttons = el('div', 'toolbar');
    for (const kind of ['table', 'graph']) {
        const b = el('button', 'tool', t(kind === 'table' ? W.table : W.graph));
        b.type = 'button';
        b.id = 'open-' + kind;
        b.addEventListener('click', () => {
            const chosen = [...form.querySelectorAll('input[name=var]:checked')].map((i) => i.value);
            if (!chosen.length) { message.textContent = t(W.chooseVariable); return; }
            go(kind, { var: chosen, groupBy: 'DAY' });
        });
        buttons.appendChild(b);
    }
    form.append(buttons, message);
    main.replaceChildren(form);
    return { stop() {} };
}

async function loggerPage(kind, params) {
    const pairs = {};
    for (const [k, v] of params) {
        if (k === 'var') (pairs.var = pairs.var || []).push(v);
        else pairs[k] = v;
    }
    const doc = await getXml(`logger/${kind}.xml?` + query(pairs));
    await loadTexts(textIdsOf(doc));
    setCrumbs(link('#/', t(W.site)), t(kind === 'table' ? W.table : W.graph));
    const toolbar = drawToolbar(doc, (next) => go(kind, next));
    const other = el('button', 'tool', t(kind === 'table' ? W.graph : W.table));
    other.type = 'button';
    other.addEventListener('click', () => go(kind === 'table' ? 'graph' : 'table', pairs));
    toolbar.appendChild(other);
    const width = Math.max(320, Math.min(main.clientWidth || 1000, 1200));
    const body = kind === 'table' ? drawTable(doc) : drawGraph(doc, width);
    main.replaceChildren(toolbar, body);
    return { stop() {} };
}

// ---- acting ------------------------------------------------------------

// Lets a view's commands run where the user's right is already known.
function allowKnown(renderer, id) {
    if (rights.system) renderer.allow('system');
    if (rights.force.has(id)) renderer.allow('force');
    if (rights.setup.has(id)) renderer.allow('setup');
}

// The rights a view's commands need and that are not known yet are asked
// for only when the user says so: a page that needs the right is asked,
// and a refusal makes the browser ask for another login.
function commandsButton(renderer, id, message) {
    const needs = new Set(renderer.commands.filter((c) => c.ready && !renderer.allowed.has(c.right)).map((c) => c.right));
    needs.delete('system');
    if (!needs.size) return null;
    const button = el('button', 'tool', t(W.enableCommands));
    button.type = 'button';
    button.id = 'enable-commands';
    button.addEventListener('click', async () => {
        button.disabled = true;
        let refused = false;
        if (needs.has('force')) {
            try {
                await getXml('devices/forceVariablesSetup.xml?' + query({ type: 'DEVICE', id, ...METRICS }));
                rights.force.add(id);
                renderer.allow('force');
            } catch (e) { refused = true; }
        }
        const setup = renderer.commands.find((c) => c.setup);
        if (needs.has('setup') && setup) {
            try {
                await getXml('devices/readSetup.xml?' + query({ id: setup.setup.device, ...setup.setup.params, ...METRICS }));
                rights.setup.add(id);
                renderer.allow('setup');
            } catch (e) { refused = refused || (e instanceof HttpError && e.status === 401); }
        }
        say(message, refused ? t(W.commandsRefused) : '', !refused);
        button.hidden = !refused;
        button.disabled = false;
    });
    return button;
}

function say(message, text, ok) {
    message.hidden = !text;
    message.textContent = text;
    message.className = 'message ' + (ok ? 'ok' : 'error');
}

// Asks the operator to confirm a command in a dialog of the page: its
// message, the fields given (name, value, editable) and OK or Cancel.
// Resolves with the fields' values, or null when cancelled.
function confirmDialog(title, text, fields = [], body = null) {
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
        form.appendChild(bar);
        dialog.appendChild(form);
        dialog.addEventListener('close', () => {
            dialog.remove();
            resolve(dialog.returnValue === 'ok' ? inputs.map((i) => i.value.trim()) : null);
        });
        document.body.appendChild(dialog);
        dialog.showModal();
    });
}

// Carries out a command of a device's view.
async function runCommand(id, command, message, vars) {
    const nameOf = (vid) => (vars.get(vid) && vars.get(vid).title) || vid.split('.').slice(1).join('.');
    try {
        if (command.kind === 'force') {
            const values = await confirmDialog(command.label || t(W.forcing), command.message,
                command.variables.map((v) => ({ id: v.id, name: nameOf(v.id), value: v.value, editable: v.user })));
            if (!values) return;
            if (values.some((v) => v === '' || !Number.isFinite(Number(v)))) { say(message, t(W.notANumber), false); return; }
            await putJson('html5Api/forceVariables.json', { forceVariables: { type: 'DEVICE', resource: id,
                variables: command.variables.map((v, i) => ({ name: v.id, value: Number(values[i]) })) } });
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
        say(message, e instanceof HttpError && [401, 403].includes(e.status) ? t(W.notAllowed) : t(W.noAnswer), false);
    }
}

function escapeXml(text) {
    return String(text).replace(/[<>&'"]/g, (c) => `&#${c.charCodeAt(0)};`);
}

// The maxima and minima to reset, chosen in the device's own selection of
// them; null when cancelled, NOTHING when the model has no such selection.
const NOTHING = Symbol('nothing to reset');
async function chooseMaxMin(device) {
    let doc = null;
    try {
        doc = await getXml('devices/varsSelection.xml?' + query({ id: device, type: 'MAXMIN', ...METRICS }));
    } catch (e) {
        if (!(e instanceof HttpError) || e.status === 401) throw e;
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

// A device's set-up page: the server's document drawn with its inputs,
// which a user who may read it may also write (the same right).
async function setupPage(id, params) {
    const extra = Object.fromEntries([...params]);
    let doc;
    try {
        doc = await getXml('devices/readSetup.xml?' + query({ id, ...extra, ...METRICS }));
    } catch (e) {
        setCrumbs(link('#/', t(W.site)), t(W.setup));
        main.replaceChildren(failure(e, `${t(W.setup)}: ${id}`));
        return { stop() {} };
    }
    rights.setup.add(id.split('.')[0]);
    await loadTexts(textIdsOf(doc));
    setCrumbs(link('#/', t(W.site)), link('#/device/' + encodeURIComponent(id.split('.')[0]), id.split('.')[0]), t(W.setup));
    const message = el('div', 'message');
    message.setAttribute('role', 'status');
    message.hidden = true;
    const renderer = new ViewRenderer({ format: () => '-', statusWords, navigate: go, canAct: true });
    const drawn = renderer.render(doc);
    const fields = renderer.inputs.filter((i) => i.tagName !== 'BUTTON' && i.dataset.variable);
    applyDependencies(doc, fields);
    const notes = kids(doc, 'requestMsg').map((m) => el('p', 'note', textOf(kid(m, 'text')))).filter((p) => p.textContent);
    const write = el('button', 'act', t(W.writeSetup));
    write.type = 'button';
    write.id = 'setup-write';
    write.hidden = !fields.length;
    write.addEventListener('click', async () => {
        const body = '<setup>' + fields.map((f) => `<variable><id>${escapeXml(f.dataset.variable)}</id>` +
            `<value>${escapeXml(f.value)}</value></variable>`).join('') + '</setup>';
        write.disabled = true;
        try {
            await putXml('devices/writeSetup.xml?' + query({ id, ...extra }), body);
            say(message, t(W.setupWritten), true);
        } catch (e) {
            say(message, e instanceof HttpError && [401, 403].includes(e.status) ? t(W.notAllowed)
                : e instanceof HttpError && e.status === 400 ? t(W.setupRefused) : t(W.noAnswer), false);
        }
        write.disabled = false;
    });
    main.replaceChildren(drawn, ...notes, write, message);
    return { stop() {} };
}

// The page's dependencies: while a list shows a value named under "from",
// the options named under "to" are enabled or disabled as they say.
function applyDependencies(doc, fields) {
    const byId = new Map(fields.map((f) => [f.dataset.variable, f]));
    const same = (a, b) => a === b || (a !== '' && b !== '' && Number(a) === Number(b));
    const rules = kids(doc, 'dependency').map((d) => ({
        from: kids(d, 'from').map((f) => ({ id: kidText(f, 'id'), value: kidText(f, 'value') })),
        to: kids(d, 'to').map((f) => ({ id: kidText(f, 'id'), value: kidText(f, 'value'), enabled: kidText(f, 'enabled', 'T') === 'T' })),
    }));
    if (!rules.length) return;
    const apply = () => {
        for (const f of fields) for (const o of f.options || []) o.disabled = false;
        for (const r of rules) {
            if (!r.from.some((f) => byId.get(f.id) && same(byId.get(f.id).value, f.value))) continue;
            for (const to of r.to) {
                const list = byId.get(to.id);
                for (const o of (list && list.options) || []) if (same(o.value, to.value)) o.disabled = !to.enabled;
            }
        }
    };
    for (const f of fields) f.addEventListener('change', apply);
    apply();
}

async function forcePage(id) {
    let doc;
    let name = '';
    try {
        // The page offers the variables whose information says they may be forced.
        const info = await getJson('html5Api/varInfo.json?' + query({ id }));
        name = (list(info && info.varInfo)[0] || { idEx: '' }).idEx.split('.')[0];
        const forceable = list(info && info.varInfo).filter((v) => v.hasForced === 'T').map((v) => v.idEx);
        doc = await getXml('devices/forceVariablesSetup.xml?' + query({ type: 'DEVICE', id, var: forceable, cxDpi: 96, cyDpi: 96, fontHeight: 13 }));
    } catch (e) {
        setCrumbs(link('#/', t(W.site)), t(W.forcing));
        main.replaceChildren(failure(e, name ? `${t(W.forcing)}: ${name}` : t(W.forcing)));
        return { stop() {} };
    }
    rights.force.add(id);
    await loadTexts(textIdsOf(doc));
    setCrumbs(link('#/', t(W.site)), link('#/device/' + encodeURIComponent(id), kidText(doc, 'device')), t(W.forcing));
    const message = el('div', 'message');
    message.setAttribute('role', 'status');
    const renderer = new ViewRenderer({
        format: (vid, entry, d) => (entry ? formatNumber(entry.value, d) : '-'), statusWords, navigate: go, canAct: true,
        act: (command) => runCommand(id, command, message, new Map()),
    });
    const drawn = renderer.render(doc);
    renderer.allow('force');
    const send = el('button', 'act', t(W.force));
    send.type = 'button';
    send.id = 'force-send';
    const fields = renderer.inputs.filter((i) => i.tagName !== 'BUTTON' && i.dataset.variable);
    send.hidden = !fields.length;
    send.addEventListener('click', () => force(id, fields.map((f) => ({ name: f.dataset.variable, value: f.value })), message));
    main.replaceChildren(drawn, send, message);
    return { stop() {} };
}

async function force(id, variables, message) {
    try {
        await putJson('html5Api/forceVariables.json', { forceVariables: { type: 'DEVICE', resource: id, variables } });
        message.textContent = t(W.forced);
        message.className = 'message ok';
    } catch (e) {
        message.textContent = t(W.forceRefused);
        message.className = 'message error';
    }
}

// ---- reports -----------------------------------------------------------

async function reportPage(id) {
    const doc = await getXml('reports/reportLayout.xml?' + query({ id, info: 'LAYOUT' }));
    await loadTexts(textIdsOf(doc));
    setCrumbs(link('#/', t(W.site)), t(W.reports));
    const renderer = new ViewRenderer({ format: (vid, entry, d) => (entry ? formatNumber(entry.value, d) : '-'), statusWords, navigate: go, canAct: false });
    main.replaceChildren(renderer.render(doc));
    return { stop() {} };
}

// ---- routing -----------------------------------------------------------

function go(kind, params = {}) {
    if (kind === 'home') location.hash = '#/';
    else if (kind === 'device') location.hash = '#/device/' + encodeURIComponent(params);
    else location.hash = `#/${kind}?` + query(params);
}

async function route() {
    page.stop();
    const started = performance.now();
    const hash = location.hash.replace(/^#\/?/, '');
    const [path, search = ''] = hash.split('?');
    const params = new URLSearchParams(search);
    const [what, arg] = path.split('/').map(decodeURIComponent);
    main.replaceChildren(el('div', 'message', t(W.loading)));
    document.body.dataset.ready = 'F';
    try {
        if (!what) page = await homePage();
        else if (what === 'device') page = await devicePage(arg, params);
        else if (what === 'select') page = await selectPage(arg);
        else if (what === 'table' || what === 'graph') page = await loggerPage(what, params);
        else if (what === 'force') page = await forcePage(arg);
        else if (what === 'setup') page = await setupPage(arg, params);
        else if (what === 'report') page = await reportPage(arg);
        else page = await homePage();
    } catch (e) {
        page = { stop() {} };
        main.replaceChildren(failure(e));
    }
    document.body.dataset.shownMs = String(Math.round(performance.now() - started));
    document.body.dataset.ready = 'T';
}

// The configuration changed when the status text does: the structure is
// drawn again.
async function watchStatus() {
    try {
        const s = await getJson('html5Api/status.json');
        rights.system = true;
        const active = document.getElementById('event-count');
        active.textContent = s && s.eActive ? `${t(W.activeEvents)}: ${s.eActive}` : '';
        if (statusText !== null && s && s.status !== statusText) route();
        statusText = s ? s.status : statusText;
    } catch (e) {
        // Tried again next round; a refusal means another login.
        if (e instanceof HttpError && e.status === 401) rights.system = false;
    }
}

async function start() {
    try {
        await startLanguage();
        await loadTexts(STATUS_TEXT_IDS);
    } catch (e) {
        // Without a sign-in not even the language tables answer: a button
        // asks the browser for its login again.
        const again = el('button', 'act', '\u21bb');
        again.type = 'button';
        again.addEventListener('click', () => location.reload());
        main.replaceChildren(el('div', 'message error', e.status ? String(e.status) : '-'), again);
        return;
    }
    document.title = t(W.site);
    document.getElementById('home-link').textContent = t(W.site);
    window.addEventListener('hashchange', route);
    await watchStatus();
    setInterval(watchStatus, 10000);
    await route();
}

window.telvaroCounters = counters;
start();
