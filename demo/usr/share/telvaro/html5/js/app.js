// The pages of the client, one hash route each:
//   #/                    the site: device tree, events
//   #/device/ID?view=V    a device's views, live
//   #/select/ID           the variables to show in a table or graph
//   #/table?...  #/graph?...   the logger's table and graph
//   #/force/ID            forcing the device's variables
//   #/setup/ID?...        a device's set-up page
//   #/events?from=&to=    the active and notified events, their history
//   #/reports, #/report/ID
import { getJson, counters, session, refusals } from './api.js';
import { startLanguage, loadTexts, t, W } from './lang.js';
import { el, link, failure } from './kit.js';
import { main, rights, STATUS_TEXT_IDS, showFailure, setCrumbs, setTitle, showEventCount } from './shell.js';
import { homePage } from './pages/home.js';
import { devicePage } from './pages/device.js';
import { selectPage } from './pages/select.js';
import { loggerPage } from './pages/records.js';
import { forcePage } from './pages/force.js';
import { setupPage } from './pages/setup.js';
import { reportPage } from './pages/report.js';
import { eventsPage, E } from './pages/events.js';
import { reportsPage } from './pages/reports.js';

let page = { stop() {} };
// Without a login the page's refreshes stop with it.
refusals.add(() => page.stop());

// What the events and reports pages draw the site's frame with.
const pageKit = { setCrumbs, failure, siteLink: () => link('#/', t(W.site)) };
let statusText = null;

// The pages by the first part of their route; each is called with the
// route's second part and its parameters, and resolves with the page's
// stop(). A route not named here shows the site.
const ROUTES = {
    '': () => homePage(),
    device: (arg, params) => devicePage(arg, params),
    select: (arg, params) => selectPage(arg, params),
    table: (arg, params) => loggerPage('table', params),
    graph: (arg, params) => loggerPage('graph', params),
    force: (arg) => forcePage(arg),
    setup: (arg, params) => setupPage(arg, params),
    report: (arg) => reportPage(arg),
    // These two load their own words: the tab's title follows them.
    events: async (arg, params) => {
        const shown = await eventsPage(main, params, pageKit);
        setTitle(t(E.events));
        return shown;
    },
    reports: async () => {
        const shown = await reportsPage(main, pageKit);
        setTitle(t(W.reports));
        return shown;
    },
};

// The address of the page shown: drawn again for a new configuration, it
// stays in view until its new drawing replaces it, so that its lists are
// never missing meanwhile.
let shownAddress = null;

// Routes are numbered: a route that comes while a page is still being
// drawn (the status text changing as a building comes back, the reader
// choosing another page) makes the page in the drawing stale. A stale page
// is stopped once it has been drawn, so that no timer of a page no longer
// shown keeps asking the server; and where its drawing came after the
// newest page's, over it, the newest page is drawn again. A page puts its
// elements on the screen before its drawing is done (a device page before
// its first values come), so a stale page done while the newest one is
// still being drawn may have drawn over it too: the newest is then drawn
// again once it is done.
let routing = 0;
let newestDrawn = false;
let staleDoneMeanwhile = false;

async function route() {
    const mine = ++routing;
    newestDrawn = false;
    staleDoneMeanwhile = false;
    page.stop();
    page = { stop() {} };
    if (!session.signedIn) { document.body.dataset.ready = 'T'; return; }
    const started = performance.now();
    const hash = location.hash.replace(/^#\/?/, '');
    const [path, search = ''] = hash.split('?');
    const params = new URLSearchParams(search);
    const [what, arg] = path.split('/').map(decodeURIComponent);
    if (hash !== shownAddress) main.replaceChildren(el('div', 'message', t(W.loading)));
    shownAddress = hash;
    document.body.dataset.ready = 'F';
    let shown = null;
    let failed = null;
    try {
        shown = await (Object.hasOwn(ROUTES, what || '') ? ROUTES[what || ''] : ROUTES[''])(arg, params);
    } catch (e) {
        failed = e;
    }
    if (mine !== routing) {
        if (shown) shown.stop();
        if (newestDrawn) route();
        else staleDoneMeanwhile = true;
        return;
    }
    page = shown || { stop() {} };
    if (staleDoneMeanwhile) {
        route();
        return;
    }
    if (failed) showFailure(failed);
    newestDrawn = true;
    document.body.dataset.shownMs = String(Math.round(performance.now() - started));
    document.body.dataset.ready = 'T';
}

// The configuration changed when the status text does: the structure is
// drawn again.
async function watchStatus() {
    try {
        const s = await getJson('html5Api/status.json');
        rights.system = true;
        await showEventCount(s);
        if (statusText !== null && s && s.status !== statusText) route();
        statusText = s ? s.status : statusText;
    } catch (e) {
        // Tried again next round; without a login the sign-in notice shows.
        // Counts the server no longer answers are not kept.
        if (session.signedIn) showEventCount(null).catch(() => {});
    }
}

async function start() {
    try {
        await startLanguage();
        await loadTexts(STATUS_TEXT_IDS);
    } catch (e) {
        // Without a login not even the language tables answer: the sign-in
        // notice says so. Any other failure shows its status, with a button
        // that tries again.
        if (!session.signedIn) return;
        const again = el('button', 'act', '\u21bb');
        again.type = 'button';
        again.addEventListener('click', () => location.reload());
        main.replaceChildren(el('div', 'message error', e.status ? String(e.status) : '-'), again);
        return;
    }
    document.getElementById('home-link').textContent = t(W.site);
    window.addEventListener('hashchange', route);
    await watchStatus();
    const watch = setInterval(() => { if (session.signedIn) watchStatus(); else clearInterval(watch); }, 10000);
    await route();
}

window.telvaroCounters = counters;
start();
