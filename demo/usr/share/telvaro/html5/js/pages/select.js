// The variables of a device to show in the logger's table or graph.
import { getJson, query, list } from '../api.js';
import { loadTexts, textIdsOf, t, W, jsonText } from '../lang.js';
import { el, link } from '../kit.js';
import { main, setCrumbs, setTitle, go } from '../shell.js';

// ---- tables and graphs -------------------------------------------------

export async function selectPage(id, params = new URLSearchParams()) {
    const [info, selection] = await Promise.all([
        getJson('html5Api/devicesInfo.json?' + query({ id })),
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
        set.appendChild(el('legend', '', jsonText(tab.text)));
        // A grid's rows and columns are captioned by the multiple checks
        // that hold their variables: those captions name each check.
        const captions = new Map();
        for (const box of list(tab.box)) {
            for (const m of list(box.multiCheck)) {
                const caption = jsonText(m.text).trim();
                for (const v of list(m.check)) if (caption) captions.set(v, [...(captions.get(v) || []), caption]);
            }
        }
        for (const box of list(tab.box)) {
            for (const c of list(box.check)) {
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
                const words = [...new Set(captions.get(c.id) || [])].concat(own && own !== '-' ? [own] : []).join(' ');
                label.append(input, el('span', '', words || name));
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
    // A device that stores nothing a table or graph can draw says so,
    // rather than offering buttons that lead nowhere.
    if (!form.querySelector('input[name=var]')) {
        buttons.hidden = true;
        message.id = 'selection-empty';
        message.textContent = t(W.nothingStored);
    }
    form.append(buttons, message);
    main.replaceChildren(form);
    return { stop() {} };
}
