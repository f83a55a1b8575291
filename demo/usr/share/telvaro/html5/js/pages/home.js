// The site: the device tree with each device's status, the events and the
// reports.
import { getJson, getXml, query, kids, list } from '../api.js';
import { loadTexts, textIdsOf, t, W, jsonText, formatDate, parseStamp } from '../lang.js';
import { el, link, buildingMark } from '../kit.js';
import { main, setCrumbs, setTitle, treeBadge, shownNames, showEventCount, followEventCounts } from '../shell.js';

// ---- the site ----------------------------------------------------------

// The events page's word for an acknowledged occurrence.
const ACKNOWLEDGED = 64203;

export async function homePage() {
    setCrumbs(t(W.site));
    setTitle(t(W.site));
    const [tree, info, active, notified, reports, groups, status] = await Promise.all([
        getJson('html5Api/devicesStatus.json'),
        getJson('html5Api/devicesInfo.json').catch(() => null),
        getJson('html5Api/eventsActived.json').catch(() => null),
        getJson('html5Api/eventsNotified.json').catch(() => null),
        getJson('html5Api/reportsTree.json').catch(() => null),
        calculatedGroups().catch(() => []),
        getJson('html5Api/status.json').catch(() => null),
    ]);
    await loadTexts([...textIdsOf(tree), ...textIdsOf(active), ...textIdsOf(notified), ...textIdsOf(reports), ACKNOWLEDGED]);
    const section = el('section', 'site');
    section.appendChild(el('h2', '', t(W.devices)));
    let treeList = drawTree(tree, groups);
    let shape = treeShape(tree);
    section.appendChild(treeList);

    const events = el('section', 'events');
    // An event: its name, its description and when it began.
    const eventList = (data, key) => {
        const items = list(data && data[key] && data[key].event);
        const ul = el('ul', 'eventlist');
        ul.id = key;
        for (const e of items) {
            if (typeof e !== 'object') continue;
            const li = el('li', 'event');
            const building = buildingMark(e);
            if (building) li.appendChild(building);
            li.appendChild(el('strong', '', typeof e.name === 'string' ? e.name : ''));
            if (typeof e.description === 'string' && e.description) li.appendChild(el('span', 'eventtext', ' ' + e.description));
            const when = parseStamp(e.dateTime);
            if (when) li.appendChild(el('span', 'when', formatDate(when)));
            // A notified event says whether it still waits for an
            // acknowledgement.
            if (key === 'notifiedEvents') {
                const acked = parseStamp(e.ackDateTime);
                li.dataset.acknowledged = acked ? 'T' : 'F';
                li.appendChild(el('span', 'ackstate ' + (acked ? 'acked' : 'waiting'),
                    acked ? `${t(ACKNOWLEDGED)} ${formatDate(acked)}` : t(W.waitingAck)));
            }
            ul.appendChild(li);
        }
        if (!ul.children.length) ul.appendChild(el('li', 'none', t(W.none)));
        return ul;
    };
    const lists = {
        activedEvents: eventList(active, 'activedEvents'),
        notifiedEvents: eventList(notified, 'notifiedEvents'),
    };
    events.append(el('h2', '', t(W.activeEvents)), lists.activedEvents,
        el('h2', '', t(W.notifiedEvents)), lists.notifiedEvents);
    // The lists are drawn anew with the header's counts, from the answers
    // the counts are made of (a list that did not answer stays as it was).
    let stopped = false;
    const redraw = async (data, key) => {
        if (!data) return;
        await loadTexts(textIdsOf(data));
        if (stopped) return;
        const next = eventList(data, key);
        lists[key].replaceWith(next);
        lists[key] = next;
    };
    const unfollow = followEventCounts((a, n) => {
        redraw(a, 'activedEvents').catch(() => {});
        redraw(n, 'notifiedEvents').catch(() => {});
    });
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
    // The header counts what the page has just drawn.
    if (status) showEventCount(status, { active, notified }).catch(() => {});
    // The tree follows the devices' status; when its devices change (a
    // central server learns a building's devices after its first look at
    // the building) it is drawn again. It is asked every 5 s, and after a
    // second while a building's devices are still being read (at most
    // QUICK_ASKS times in a row).
    let timer = null;
    let quick = 0;
    const again = (latest) => {
        if (stopped) return;
        quick = treePending(latest) ? quick + 1 : 0;
        timer = setTimeout(follow, quick > 0 && quick <= QUICK_ASKS ? 1000 : 5000);
    };
    const follow = async () => {
        let fresh = null;
        try {
            fresh = await getJson('html5Api/devicesStatus.json');
            if (stopped) return;
            const freshShape = treeShape(fresh);
            if (freshShape !== shape) {
                await loadTexts(textIdsOf(fresh));
                const next = drawTree(fresh, groups);
                treeList.replaceWith(next);
                treeList = next;
                shape = freshShape;
                return;
            }
            const root = fresh && fresh.statusTree;
            const devices = new Map(list(root && root.devices && root.devices.device).map((d) => [d.id, d]));
            const walk = (nodes) => {
                for (const node of list(nodes)) {
                    const row = `li[data-device="${CSS.escape(node.id)}"] > .noderow`;
                    const item = treeList.querySelector(`${row} > .badge`);
                    if (item) item.replaceWith(treeBadge(node.imageId));
                    const note = treeList.querySelector(`${row} > .historycopy`);
                    if (note) note.replaceWith(historyCopyNote(devices.get(node.id)));
                    walk(node.device);
                }
            };
            walk(fresh && fresh.statusTree && fresh.statusTree.root && fresh.statusTree.root.device);
        } catch (e) { /* the next round tries again */ } finally { again(fresh); }
    };
    again(tree);
    return { stop() { stopped = true; unfollow(); clearTimeout(timer); } };
}

// How many times in a row the tree is asked again after a second while a
// building's devices are being read; then at the usual pace.
const QUICK_ASKS = 10;

// Whether a building of the tree says its devices are still being read.
function treePending(tree) {
    const root = tree && tree.statusTree;
    return list(root && root.devices && root.devices.device).some((d) => d && d.treePending === 'T');
}

// Beside a building's status: how far the copy of its history is, as the
// server gives it (its devices still behind the present, of its devices
// with records), whether it refuses this server's listener of its events
// and whether it lists more devices than are mirrored; empty when none
// holds.
function historyCopyNote(d) {
    const copy = d && d.historyCopy;
    const behind = Number(copy && copy.behind);
    const devices = Number(copy && copy.devices);
    const note = el('span', 'historycopy');
    const said = [];
    if (Number.isInteger(behind) && behind > 0 && Number.isInteger(devices) && devices >= behind)
        said.push(t(W.historyCopy, behind, devices));
    // What the building refuses or lists past what is mirrored of it.
    const refused = Number(d && d.listenerRefused);
    if (Number.isInteger(refused) && refused > 0) said.push(t(W.listenerRefused, refused));
    // A list read no further than the bound gives no count of its own:
    // it lists more than the devices shown, how many more is not known.
    const past = d && d.devicesPastBound;
    const listed = Number(past && past.listed);
    const mirrored = Number(past && past.mirrored);
    if (Number.isInteger(listed) && Number.isInteger(mirrored) && listed > mirrored) {
        said.push(past.listedCut === 'T' ? t(W.devicesPastBoundCut, mirrored, mirrored) : t(W.devicesPastBound, listed, mirrored));
    }
    note.textContent = said.join('. ');
    return note;
}

// The devices of a status tree and how they nest, as one text: the tree is
// drawn again only when it changes.
function treeShape(tree) {
    const root = tree && tree.statusTree;
    const walk = (nodes) => list(nodes).map((node) => node.id + '(' + walk(node.device) + ')').join(',');
    const names = list(root && root.devices && root.devices.device).map((d) => d.id + '=' + d.name + ':' + d.canMonitor);
    return walk(root && root.root && root.root.device) + '|' + names.join(',');
}

// The device tree: every device the user may see with its status, nested
// as the server nests them. A central server's building holds the
// building's lines and devices, each with its status and, where it has
// one, the way to its page, as a local device.
function drawTree(tree, groups = []) {
    const root = tree && tree.statusTree;
    const devices = new Map(list(root && root.devices && root.devices.device).map((d) => [d.id, d]));
    const treeList = el('ul', 'tree');
    treeList.id = 'device-tree';
    const addNodes = (parent, nodes) => {
        for (const node of list(nodes)) {
            if (typeof node !== 'object' || !node.id) continue;
            const d = devices.get(node.id) || { id: node.id, name: node.id };
            const item = el('li', 'node');
            item.dataset.device = node.id;
            const row = el('div', 'noderow');
            const name = d.canMonitor === 'T' ? link('#/device/' + encodeURIComponent(node.id), d.name) : el('span', '', d.name);
            name.classList.add('devname');
            row.append(name, treeBadge(node.imageId), historyCopyNote(d));
            const type = d.typeDescription || d.type;
            if (type) row.appendChild(el('span', 'devtype', type));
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
    // The calculated groups the user may see, each leading to its page by
    // the name its values carry ("R$CAL_Site").
    for (const g of groups) {
        const item = el('li', 'node group');
        item.dataset.device = g.id;
        const row = el('div', 'noderow');
        const name = link('#/device/' + encodeURIComponent(g.id), g.name);
        name.classList.add('devname');
        row.appendChild(name);
        if (g.type) row.appendChild(el('span', 'devtype', g.type));
        item.appendChild(row);
        treeList.appendChild(item);
    }
    return treeList;
}

// The calculated groups of the site: their names as the user's devices
// list gives them, their words as their device information does.
async function calculatedGroups() {
    const names = kids(await getXml('user/devices.xml?info=R%24CAL'), 'id').map((e) => e.textContent)
        .filter((n) => n.startsWith('R$CAL_'));
    if (!names.length) return [];
    const shown = await shownNames(names);
    return names.map((id) => ({ id, name: shown.get(id), type: t(W.calculated) }));
}
