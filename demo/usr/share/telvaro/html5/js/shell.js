// What every page shares: the main area, the breadcrumbs and the tab's
// title, the rights of the signed-in user, the sign-in notice, the header's
// count of events, the way to another page and the words and colours of a
// device's status.
import { refusals, session, query, getJson, list, HttpError } from './api.js';
import { t, W, readNumber } from './lang.js';
import { el, link, failure } from './kit.js';

export const main = document.getElementById('main');
const crumbs = document.getElementById('crumbs');


// The rights of the signed-in user: the system area once the status
// answered; per device, what the device information says the user may do
// there (force, set up), learnt before a page offers a control that needs
// it, so that no command is sent that the server would refuse (a refusal
// makes the browser ask for another login). Kept for this page's life
// only; forgotten when the login stops holding.
export const rights = { system: false, force: new Set(), setup: new Set(), buildingForce: new Set(), buildingSetup: new Set() };
export const METRICS = { cxDpi: 96, cyDpi: 96, fontHeight: 13 };

// Takes what a device's entry of the device information says of the
// user's rights on it (asked as id).
export function learnRights(id, device) {
    for (const [right, key] of [[rights.force, 'canForce'], [rights.setup, 'canSetup']]) {
        if (device && device[key] === 'T') right.add(id);
        else right.delete(id);
    }
    // A right the user holds that the building refuses its central server
    // (a building's device on a central server).
    for (const [refused, key] of [[rights.buildingForce, 'buildingRefusesForce'], [rights.buildingSetup, 'buildingRefusesSetup']]) {
        if (device && device[key] === 'T') refused.add(id);
        else refused.delete(id);
    }
}

// The device information of the devices asked, or null where a central
// server says their building has not given it yet (it does not answer,
// refuses it, or its devices are being read): a page then draws the device
// undescribed and asks again.
export async function devicesInformation(id) {
    try {
        return await getJson('html5Api/devicesInfo.json?' + query({ id }));
    } catch (e) {
        if (informationUnread(e)) return null;
        throw e;
    }
}
const informationUnread = (e) => e instanceof HttpError && (e.status === 503 || e.status === 403) &&
    typeof e.words === 'string' && /^The building server/.test(e.words);

// A page refused because its device's building has not given its central
// server the device's information yet (it does not answer, refuses it, or
// its devices are being read): the refusal is shown in the building's
// words, the information is asked again every 2 s, and once it comes the
// page is drawn anew. Any other failure (a building's refusal of the page
// itself among them) is shown as it is.
export function showFailureUntilDescribed(error, what, id) {
    showFailure(error, what);
    let stopped = false;
    let timer = null;
    const look = async () => {
        const now = await devicesInformation(id).then((info) => info !== null, () => false);
        if (stopped) return;
        if (now) window.dispatchEvent(new HashChangeEvent('hashchange'));
        else timer = setTimeout(look, 2000);
    };
    if (informationUnread(error) && String(error.path).startsWith('html5Api/devicesInfo.json'))
        timer = setTimeout(look, 2000);
    return { stop() { stopped = true; clearTimeout(timer); } };
}

// What the user may do on a device, asked of the server's device
// information: { force, setup }.
export async function deviceRights(id) {
    const info = await getJson('html5Api/devicesInfo.json?' + query({ id, images: 'F' }));
    learnRights(id, list(info && info.devices && info.devices.device)[0]);
    return { force: rights.force.has(id), setup: rights.setup.has(id),
        buildingForce: rights.buildingForce.has(id), buildingSetup: rights.buildingSetup.has(id) };
}

// The names the user knows devices by, for the names their values carry:
// a calculated group's values carry "R$CAL_Site", the group is "Site". A
// name the server does not describe stays as it is.
export async function shownNames(ids) {
    const names = new Map(ids.map((id) => [id, id]));
    if (!ids.length) return names;
    const info = await getJson('html5Api/devicesInfo.json?' + query({ id: ids, images: 'F' })).catch(() => null);
    const described = list(info && info.devices && info.devices.device);
    for (const id of ids) {
        const d = described.find((x) => x.id === id || x.name === id) ||
            described.find((x) => typeof x.id === 'string' && id.endsWith('_' + x.id));
        if (d && typeof d.name === 'string' && d.name) names.set(id, d.name);
    }
    return names;
}

// Without a login the page says so in words, with a button that asks the
// browser for its login again (a reload: the client then asks once more,
// and the browser shows its login window). Its words are the page's own
// until the language tables answer, since they need the login too.
function showSignIn() {
    document.body.dataset.signedIn = 'F';
    document.body.dataset.ready = 'T';
    const box = document.getElementById('signin');
    const words = t(W.signIn);
    const again = t(W.signInAgain);
    if (!/^IDS_/.test(words)) document.getElementById('signin-words').textContent = words;
    if (!/^IDS_/.test(again)) document.getElementById('signin-again').textContent = again;
    box.hidden = false;
    document.getElementById('event-count').replaceChildren();
}

document.getElementById('signin-again').addEventListener('click', () => location.reload());
refusals.add(() => {
    rights.system = false;
    rights.force.clear();
    rights.setup.clear();
    rights.buildingForce.clear();
    rights.buildingSetup.clear();
    showSignIn();
});

// Pages that show the lists of events (the start page) draw them anew at
// each round of the header's counts, from the same answers the counts are
// made of, so that the lists and the counts agree. follow(active,
// notified) gets the answers of eventsActived.json and eventsNotified.json
// (null for one that did not come); the call returned ends the following.
const countFollowers = new Set();
export function followEventCounts(follow) {
    countFollowers.add(follow);
    return () => countFollowers.delete(follow);
}

// The header's link to the events page, always there, and its counts for
// the status answered: the active events and the occurrences waiting for
// an acknowledgement, each leading to its list on the events page. Only
// the latest call writes (a call answered late never puts back an older
// count); a list of the waiting that does not answer keeps the count it
// had, and no status (a server that does not answer) shows no count.
// While a page follows the counts they are those of its lists; lists a
// page already has (drawn from the same round) may be given.
let countRound = 0;
export async function showEventCount(status, lists = null) {
    const round = ++countRound;
    const header = document.getElementById('event-count');
    const following = status && (lists || countFollowers.size > 0);
    let activeList = null;
    let notified = null;
    if (lists) {
        ({ active: activeList, notified } = lists);
    } else if (following) {
        [activeList, notified] = await Promise.all([
            getJson('html5Api/eventsActived.json').catch(() => null),
            getJson('html5Api/eventsNotified.json').catch(() => null),
        ]);
    } else if (status && status.eNotified > 0) {
        notified = await getJson('html5Api/eventsNotified.json').catch(() => null);
    }
    if (round !== countRound) return;
    const objects = (items) => list(items).filter((e) => typeof e === 'object');
    let waiting = 0;
    if (notified) {
        waiting = objects(notified.notifiedEvents && notified.notifiedEvents.event).filter((e) => !e.ackDateTime).length;
    } else if (status && status.eNotified > 0) {
        waiting = Number(header.dataset.waiting) || 0;
    }
    const active = activeList ? objects(activeList.activedEvents && activeList.activedEvents.event).length
        : status && status.eActive > 0 ? status.eActive : 0;
    if (following && !lists) for (const follow of countFollowers) follow(activeList, notified);
    header.replaceChildren();
    header.dataset.active = String(active);
    header.dataset.waiting = String(waiting);
    header.appendChild(link('#/events', t(W.events))).id = 'events-link';
    if (active) header.appendChild(link('#/events?list=active', `${t(W.activeEvents)}: ${active}`)).id = 'count-active';
    if (waiting) header.appendChild(link('#/events?list=waiting', `${t(W.waitingAck)}: ${waiting}`)).id = 'count-waiting';
}

// The tab's title: the page and, where it has one, its device.
export function setTitle(...parts) {
    document.title = parts.filter(Boolean).join(' \u2013 ') || t(W.site);
}

// A page that failed: the failure in words, the trail and title reset to
// the site, so that nothing of the page before it stays.
export function showFailure(error, what = '') {
    if (!session.signedIn) return;
    setCrumbs(link('#/', t(W.site)));
    setTitle(t(W.site));
    main.replaceChildren(failure(error, what));
}

export function setCrumbs(...items) {
    crumbs.replaceChildren();
    items.forEach((item, i) => {
        if (i) crumbs.append(' \u203a ');
        crumbs.append(typeof item === 'string' ? el('span', '', item) : item);
    });
}

// Device status: its words and its colour class.
export const STATUS_TEXTS = { 1: W.ok, 17: 33066, 129: 34440, 4: 33067, 2: 190, 18: 186, 34: 24511, 66: 188, 130: 189, 258: 33068, 514: 34658, 513: 36138, 2050: W.loginRefused };
// The status of a device in the tree, by the name of its picture: its
// words and its colour class.
export const TREE_STATUS = {
    STATUS_OK: [W.ok, 'st-ok'], STATUS_OK_WARNING: [W.okWarningBelow, 'st-warn'],
    STATUS_OK_ERROR: [W.okFaultBelow, 'st-warn'], STATUS_WARNING: [W.warning, 'st-warn'],
    STATUS_ERROR: [W.fault, 'st-bad'], STATUS_FAIL: [W.fault, 'st-bad'],
    STATUS_NOINIT: [33067, 'st-idle'], STATUS_BADCONNECTION: [186, 'st-bad'], STATUS_TIMEOUT: [24511, 'st-bad'],
    STATUS_BADDEVICE: [188, 'st-bad'], STATUS_BADPHASE: [189, 'st-bad'], STATUS_BADVERSION: [33068, 'st-bad'],
    STATUS_ZMODEM: [33066, 'st-ok'], STATUS_DOWNLOAD_FILE: [34440, 'st-ok'], STATUS_SDERROR: [34658, 'st-bad'],
    STATUS_BATTERY_WARNING: [36138, 'st-warn'], STATUS_COMM_DISABLED: [W.commDisabled, 'st-idle'],
    STATUS_PLAY: [W.playing, 'st-ok'], STATUS_STOP: [W.stopped, 'st-idle'],
    STATUS_REFUSED: [W.loginRefused, 'st-bad'],
};

export function treeBadge(imageId) {
    const [id, cls] = TREE_STATUS[imageId] || [null, 'st-unknown'];
    const b = el('span', 'badge ' + cls, id === null ? '-' : t(id));
    b.dataset.status = imageId || '';
    return b;
}

export const STATUS_TEXT_IDS = [...Object.values(STATUS_TEXTS), ...Object.values(TREE_STATUS).map(([id]) => id)];

export function statusWords(code) {
    if (!Number.isFinite(code)) return '-';
    if (STATUS_TEXTS[code]) return t(STATUS_TEXTS[code]);
    return (code & 1) ? t(W.ok) : t(W.outOfReach);
}

export function statusClass(code) {
    if (!Number.isFinite(code)) return 'st-unknown';
    if (code === 513) return 'st-warn';
    if (code & 1) return 'st-ok';
    if (code === 4 || code === 2) return 'st-idle';
    return 'st-bad';
}

export function statusBadge(code) {
    const b = el('span', 'badge ' + statusClass(code), statusWords(code));
    b.dataset.status = String(code);
    return b;
}

export function go(kind, params = {}) {
    if (kind === 'home') location.hash = '#/';
    else if (kind === 'device') location.hash = '#/device/' + encodeURIComponent(params);
    else location.hash = `#/${kind}?` + query(params);
}

// A status that says the device answers.
export const answersStatus = (code) => Number.isFinite(code) && ((code & 1) || code === 130);

// The status of a running download (129): on a central server, what the
// state of a building's device gives while its history is still copied.
const HISTORY_COPIED = 129;

// Whether a central server is still copying the history of the building's
// device: 'copying' while its state says a download runs (129) and its
// values give the building's own answering status, say it is not
// initialised yet, or give no status yet ('-': a central just started,
// before an exchange with the building told it; a central copies before its
// first reading of the device); a local device downloading its own files
// has 129 in both, and is not a building's. A copy begun and not complete is marked in the
// state apart from the status (historyCopy), through a failure or a hang
// of the building too: 'waiting' while the building does not answer then.
// False when no copy is said.
const NOT_INITIALISED = 4;
export async function historyBeingCopied(device, statusId = `${device}.STATUS`) {
    try {
        const [state, now] = await Promise.all([
            getJson('html5Api/deviceState.json?' + query({ id: device })),
            getJson('html5Api/values.json?' + query({ var: statusId })),
        ]);
        const status = list(state && state.deviceState && state.deviceState.variable).find((v) => v && v.id === statusId);
        const read = list(now && now.values && now.values.variable).find((v) => v && v.id === statusId);
        const valueStatus = read ? readNumber(read.value) : NaN;
        const untold = read !== undefined && String(read.value).trim() === '-';
        const answering = (answersStatus(valueStatus) || valueStatus === NOT_INITIALISED || untold) && valueStatus !== HISTORY_COPIED;
        if (Number(status && status.text && status.text.textValue && status.text.textValue.value) === HISTORY_COPIED && answering)
            return 'copying';
        if (state && state.deviceState && state.deviceState.historyCopy === 'T') return answering ? 'copying' : 'waiting';
        return false;
    } catch (e) {
        return false; // no state: nothing to say
    }
}
