// The parent portal in a real browser (headless Chromium through puppeteer-core): a parent signs
// up, adds two children, signs out and in again, the portal restarts, the app records a step and
// the open page shows it; a child's name that is markup stays text; a form posted from another
// site is refused. Screenshots at desktop and phone widths go to SHOTS.
//
//   node walk.js   (environment: ARBOOK, BOOK, WORK, SHOTS, CHROMIUM, PUPPETEER)
'use strict';
const {spawn, execFileSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require(process.env.PUPPETEER);

const arbook = process.env.ARBOOK;
const book = process.env.BOOK;
const work = process.env.WORK;
const shots = process.env.SHOTS;
const store = path.join(work, 'store.sqlite3');
const email = 'parent@example.com';
const password = 'demo-password-1';

let portal = null;
let step = 'starting';
function check(ok, what) {
    if (!ok) throw new Error(`${step}: ${what}`);
}

// Starts `arbook portal` and resolves with its address once it says where it serves.
function startPortal(listen) {
    return new Promise((resolve, reject) => {
        const p = spawn(
            arbook,
            [
                'portal', '--store', store, '--sessions', path.join(work, 'sessions.sqlite3'), '--listen',
                listen, '--poll-seconds', '1'
            ],
            {stdio: ['ignore', 'pipe', 'pipe']});
        let out = '';
        const timer = setTimeout(() => reject(new Error('the portal did not start: ' + out)), 60000);
        const take = (chunk) => {
            out += chunk;
            const m = out.match(/serving (http:\/\/[^ ]+\/)/);
            if (m) {
                clearTimeout(timer);
                portal = p;
                resolve(m[1]);
            }
        };
        p.stdout.on('data', take);
        p.stderr.on('data', (chunk) => {
            out += chunk;
            process.stderr.write(chunk);
        });
        p.on('exit', (code) => {
            clearTimeout(timer);
            if (portal !== p) reject(new Error(`the portal exited (${code}): ${out}`));
        });
    });
}

function stopPortal() {
    return new Promise((resolve) => {
        if (!portal || portal.exitCode !== null) return resolve();
        portal.on('exit', () => resolve());
        portal.kill('SIGTERM');
    });
}

async function submit(page, selector) {
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click(selector)]);
}

async function fill(page, name, value) {
    const field = `input[name="${name}"]`;
    await page.$eval(field, (el) => {
        el.value = '';
    });
    await page.type(field, value);
}

async function text(page) {
    return page.$eval('main', (m) => m.innerText);
}

async function shoot(page, name, width, height) {
    await page.setViewport({width, height, deviceScaleFactor: 1});
    await page.screenshot({path: path.join(shots, name), fullPage: true});
}

async function main() {
    fs.mkdirSync(shots, {recursive: true});
    fs.rmSync(path.join(shots, 'portal-failure.png'), {force: true});
    let url = await startPortal('127.0.0.1:0');
    const port = new URL(url).port;
    const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--no-default-browser-check'];
    // Chromium's sandbox cannot start as root; everywhere else it stays on.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM,
        headless: true,
        args,
        userDataDir: path.join(work, 'chromium')
    });
    try {
        const page = await browser.newPage();
        page.setDefaultTimeout(20000);
        let scripted = false;
        page.on('dialog', async (d) => {
            scripted = true;
            await d.dismiss();
        });
        await page.setViewport({width: 1280, height: 800});

        step = 'sign-up';
        await page.goto(url, {waitUntil: 'load'});
        check(page.url().endsWith('/signin'), 'a visitor is not sent to sign in: ' + page.url());
        await submit(page, 'a[href="/signup"]');
        await fill(page, 'email', email);
        await fill(page, 'password', 'short');
        await fill(page, 'again', 'short');
        await submit(page, 'form[action=\'/signup\'] button');
        check(
            (await text(page)).includes('Please enter a password that is at least 8 characters.'),
            'no password rule');
        await fill(page, 'password', password);
        await fill(page, 'again', password);
        await submit(page, 'form[action=\'/signup\'] button');
        check(page.url().endsWith('/children'), 'not on the children page after signing up: ' + page.url());
        check((await text(page)).includes('No children yet.'), 'a new account has children');

        step = 'two children';
        for (const nick of ['Ann', 'Ben']) {
            await fill(page, 'nickname', nick);
            await submit(page, 'form[action=\'/children\'] button');
            check((await text(page)).includes(`${nick} is on your list.`), `no notice for ${nick}`);
        }

        step = 'markup in a name';
        const markup = ['<img src=x onerror="window.__xss=1">', '<script>window.__xss=2</script>'];
        for (const nick of markup) {
            await fill(page, 'nickname', nick);
            await submit(page, 'form[action=\'/children\'] button');
        }
        const names = await page.$$eval('.child-name', (els) => els.map((e) => e.textContent));
        for (const nick of markup)
            check(names.includes(nick), 'a name was not shown as it was typed: ' + nick);
        check(await page.evaluate(() => window.__xss === undefined), 'a child\'s name ran as script');
        check(
            (await page.$$('main img[src=\'x\'], main script')).length === 0,
            'a child\'s name became an element');
        for (const nick of markup) {
            const link = await page.$$eval(
                '.child-card',
                (cards, n) => cards.filter((c) => c.querySelector('.child-name').textContent === n)
                                  .map((c) => c.getAttribute('href'))[0],
                nick);
            await page.goto(new URL(link, url).href, {waitUntil: 'load'});
            check(
                await page.evaluate(() => window.__xss === undefined),
                'a child\'s page ran the name as script');
            await submit(page, 'a.button.danger');
            check((await text(page)).includes('This cannot be undone.'), 'no confirmation before removing');
            await submit(page, 'form button.danger');
            check((await text(page)).includes('The child and their records were removed.'), 'not removed');
        }
        check(!scripted, 'a dialog was opened by a child\'s name');

        step = 'sign out and in';
        await submit(page, 'form[action=\'/signout\'] button');
        check(page.url().endsWith('/signin'), 'not signed out');
        await shoot(page, 'portal-signin-phone.png', 390, 844);
        await page.setViewport({width: 1280, height: 800});
        await page.goto(new URL('/children', url).href, {waitUntil: 'load'});
        check(page.url().endsWith('/signin'), 'the children page opens signed out');
        await fill(page, 'email', email);
        await fill(page, 'password', 'wrong password');
        await submit(page, 'form[action=\'/signin\'] button');
        check((await text(page)).includes('The password is incorrect.'), 'no message for a wrong password');
        await fill(page, 'password', password);
        await submit(page, 'form[action=\'/signin\'] button');
        check(page.url().endsWith('/children'), 'not signed in');
        const listed = await page.$$eval('.child-name', (els) => els.map((e) => e.textContent));
        check(
            JSON.stringify(listed) === JSON.stringify(['Ann', 'Ben']),
            'the children are not listed: ' + listed);

        step = 'restart';
        await stopPortal();
        url = await startPortal('127.0.0.1:' + port);
        await page.goto(new URL('/children', url).href, {waitUntil: 'load'});
        check(page.url().endsWith('/children'), 'the session did not survive a restart of the portal');

        step = 'a step recorded by the app';
        check((await page.$$eval('.child-card', (c) => c.length)) === 2, 'two children expected');
        execFileSync(
            arbook,
            [
                'play', book, '--scene', 'MainMenu', '--no-render', '--frames', '60', '--cloud',
                'local:' + store, '--data', path.join(work, 'persist'), '--input',
                path.join(book, 'input', 'signin.json')
            ],
            {env: {...process.env, ARBOOK_DEMO_PASSWORD: password}, stdio: ['ignore', 'ignore', 'inherit']});
        // The open page shows it without being reloaded.
        await page.waitForFunction(
            () => document.querySelector('#children').innerText.includes('ARDemoBook'), {timeout: 20000});
        await shoot(page, 'portal-children-desktop.png', 1280, 800);
        const card = await page.$$eval(
            '.child-card',
            (cards) => cards.filter((c) => c.innerText.includes('ARDemoBook'))
                           .map((c) => c.getAttribute('href'))[0]);
        await page.goto(new URL(card, url).href, {waitUntil: 'load'});
        const progress = await page.$eval('#progress', (p) => p.innerText);
        check(
            progress.includes('Volcano') && progress.includes('33%') && progress.includes('intro') &&
                progress.includes('9%'),
            'the step is not shown as the app recorded it: ' + progress);
        check((await page.$$('#progress svg.chart rect.bar')).length === 2, 'no chart');
        await shoot(page, 'portal-child-desktop.png', 1280, 800);
        await shoot(page, 'portal-child-phone.png', 390, 844);
        await page.goto(new URL('/children', url).href, {waitUntil: 'load'});
        await shoot(page, 'portal-children-phone.png', 390, 844);
        const csv = await page.evaluate(async (href) => (await fetch(href)).text(), card + '/progress.csv');
        check(csv.includes(',ARDemoBook,Volcano,33,1,intro'), 'the CSV lacks the step: ' + csv);

        step = 'a form from another site';
        const evil = http.createServer((req, res) => {
            res.setHeader('Content-Type', 'text/html');
            res.end(`<!doctype html><form id=f method=post action="${url}children">
        <input name=nickname value=Forged><input name=csrf value=guessed></form>
        <script>document.getElementById("f").submit()</script>`);
        });
        await new Promise((r) => evil.listen(0, '127.0.0.1', r));
        const forged = await browser.newPage();
        const answer = new Promise((resolve) => forged.on('response', (r) => {
            if (r.request().method() === 'POST') resolve(r.status());
        }));
        await forged.goto(`http://localhost:${evil.address().port}/`, {waitUntil: 'load'});
        const status = await answer;
        evil.close();
        check(status === 403, 'a form from another site was not refused: ' + status);
        await page.goto(new URL('/children', url).href, {waitUntil: 'load'});
        check(!(await text(page)).includes('Forged'), 'a forged form added a child');
        console.log('browser walk: ok (screenshots in ' + shots + ')');
    } catch (e) {
        try {
            const pages = await browser.pages();
            const last = pages[pages.length - 1];
            await last.screenshot({path: path.join(shots, 'portal-failure.png'), fullPage: true});
            console.error('at ' + last.url() + '\n' + (await last.content()).slice(0, 4000));
        } catch (_) {
        }
        throw e;
    } finally {
        await browser.close();
        await stopPortal();
    }
}

main().catch((e) => {
    console.error('browser walk: FAILED: ' + e.message);
    process.exit(1);
});
