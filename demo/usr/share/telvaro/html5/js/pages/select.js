// The variables of a device to show in the logger's table or graph.
import { getJson, query, list } from '../api.js';
import { loadTexts, textIdsOf, t, W, jsonText } from '../lang.js';
import { el, link } from '../kit.js';
import { main, setCrumbs, setTitle, go, statusBadge, devicesInformation } from '../shell.js';

// ---- tables and graphs -------------------------------------------------

export async function selectPage(id, params = new URLSearchParams()) {
    const [info, selection] = await Promise.all([
        devicesInformation(id),
        // The standard table's and graph's types: what they draw are the
        // stored records (the SCADA type offers what screens show).
        getJson('html5Api/varsSelection.json?' + query({ id, type: ['GSTD', 'TSTD'] })),
    ]);
    const device = list(info && info.devices && info.devices.device)[0] || { name: id };
    await loadTexts([...textIdsOf(selection), ...textIdsOf(info)]);
    setCrumbs(link('#/', t(W.site)), link('#/device/' + encodeURIComponent(id), device.name), t(W.variables));
    setTitle(t(W.variables), device.name);
    // The variables chosen stay in the page's address, so Back and a reload
    // find them chosen again.
    const chosenBefore = new Set(params.getAll('var'));
    const remember = () => {
        const chosen = [...form.querySelectorAll('input[name=var]:checked')].map((i) => i.value);
        history.replaceState(null, '', `#/select/${encodeURIComponent(id)}` + (chosen.length ? '?' + query({ var: chosen }) : ''));
    };
    const form = el('form', 'selection');
    for (const tab of list(selection && selection.varsSelection && selection.varsSelection.tab)) {
        const set = el('fieldset');
        const heading = jsonText(tab.text).trim();
        if (heading) set.appendChild(el('legend', '', heading));
        const boxes = list(tab.box);
        // A multiple check that holds every box of its group is the group's
        // "Select all"; the others caption the rows and columns of a grid,
        // and those captions name each box they hold.
        const selectsAll = (m, box) => {
            const ids = new Set(list(m.check));
            const mine = list(box.check).map((c) => c.id);
            return mine.length > 1 && mine.every((v) => ids.has(v));
        };
        // Rows are captioned from a box of their own, columns within the
        // box: a box's words read row, own text, column.
        const captions = new Map();
        for (const box of boxes) {
            for (const m of list(box.multiCheck)) {
                if (selectsAll(m, box)) continue;
                const caption = jsonText(m.text).trim();
                for (const v of list(m.check)) {
                    if (!caption) continue;
                    const held = captions.get(v) || { rows: [], columns: [] };
                    (list(box.check).some((c) => c.id === v) ? held.columns : held.rows).push(caption);
                    captions.set(v, held);
                }
            }
        }
        for (const box of boxes) {
            const checks = list(box.check);
            if (!checks.length) continue;
            const group = el('fieldset', 'group');
            const title = box.hide === true || box.hide === 'T' ? '' : jsonText(box.text).trim();
            if (title && title !== heading) group.appendChild(el('legend', '', title));
            const inputs = [];
            for (const c of checks) {
                const label = el('label', 'check');
                const input = el('input');
                input.type = 'checkbox';
                input.name = 'var';
                input.value = c.id;
                input.checked = chosenBefore.has(c.id);
                input.addEventListener('change', remember);
                // Without a caption or a text, the variable's name.
                const name = String(c.id).split('.').slice(1).join('.') || String(c.id);
                const own = jsonText(c.text, name).trim();
                const held = captions.get(c.id) || { rows: [], columns: [] };
                label.append(input, el('span', '', captionOf([...held.rows, own && own !== '-' ? own : '', ...held.columns], name)));
                inputs.push(input);
                group.appendChild(label);
            }
            for (const m of list(box.multiCheck).filter((m) => selectsAll(m, box))) {
                const label = el('label', 'check all');
                const all = el('input');
                all.type = 'checkbox';
                all.className = 'select-all';
                const sync = () => { all.checked = inputs.every((i) => i.checked); };
                all.addEventListener('change', () => {
                    for (const i of inputs) i.checked = all.checked;
                    remember();
                });
                for (const i of inputs) i.addEventListener('change', sync);
                sync();
                label.append(all, el('span', '', jsonText(m.text).trim() || t(W.chooseVariable)));
                const legend = group.querySelector(':scope > legend');
                if (legend) legend.after(label);
                else group.prepend(label);
                break;
            }
            set.appendChild(group);
        }
        form.appendChild(set);
    }
    const message = el('div', 'message');
    // Nothing to say until a table or graph is asked for with no variable
    // chosen, or the device stores none.
    message.hidden = true;
    const buttons = el('div', 'toolbar');
    for (const kind of ['table', 'graph']) {
        const b = el('button', 'tool', t(kind === 'table' ? W.table : W.graph));
        b.type = 'button';
        b.id = 'open-' + kind;
        b.addEventListener('click', () => {
            const chosen = [...form.querySelectorAll('input[name=var]:checked')].map((i) => i.value);
            if (!chosen.length) {
                message.textContent = t(W.chooseVariable);
                message.hidden = false;
                return;
            }
            go(kind, { var: chosen, groupBy: 'DAY' });
        });
        buttons.appendChild(b);
    }
    // A device that stores nothing a table or graph can draw says so,
    // rather than offering buttons that lead nowhere.
    if (!form.querySelector('input[name=var]')) {
        buttons.hidden = true;
        message.id = 'selection-empty';
        message.textContent = t(W.nothingStored);
        message.hidden = false;
    }
    form.append(buttons, message);
    main.replaceChildren(form);
    // A building out of reach: its variables as the central server last
    // had them, beside the building's status.
    const reach = parseInt(selection && selection.varsSelection && selection.varsSelection.buildingStatus, 10);
    if (Number.isFinite(reach)) {
        const badge = statusBadge(reach);
        badge.classList.add('building-reach');
        main.prepend(badge);
    }
    return { stop() {} };
}

// The words of a box: its captions and its own text joined without saying
// anything twice (a caption the own text holds is left out, and a word
// already said is not said again; numbers always stay).
export function captionOf(parts, fallback = '') {
    const texts = [...new Set(parts.map((p) => String(p || '').replace(/\s+/g, ' ').trim()).filter(Boolean))];
    const kept = texts.filter((p, i) => !texts.some((q, j) => j !== i && q.length > p.length && q.toLowerCase().includes(p.toLowerCase())));
    const said = new Set();
    const words = [];
    for (const word of kept.join(' ').split(' ')) {
        const key = word.toLowerCase();
        if (/[^\d\W]{3,}/u.test(word) && said.has(key)) continue;
        said.add(key);
        words.push(word);
    }
    return words.join(' ') || fallback;
}
