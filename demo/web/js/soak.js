/*
 * Soak mode: with "?soak=1" in its address the application uses itself as a busy user would,
 * at a fixed pace, until the page goes: log in, open every module from the home page and from
 * the navigation (pressing one of a plugin module's buttons, another one each cycle), the video
 * shop's end, the alarm and message buttons, the local settings, the guide, a notice, a
 * notification (through a call the client refuses), a burst of client-information calls, the
 * user's page, log out; again.
 *
 * It reports to the console as "SOAK {json}" lines, which the client logs and scripts/soak
 * reads: {"e":"cycle"} per completed cycle with the calls that expected a reply and the
 * replies that came, {"e":"ok"} (at most twice a second, and at once after a failure) while
 * the service answers and the client replies, {"e":"fail"} when either stops.
 *
 * Address parameters: soakStepMs (pause between two actions, default 20), soakBurst (calls
 * per burst, default 20), soakUser (default "soak").
 */
(function (global) {
    'use strict';

    var query = new URLSearchParams(global.location.search);
    if (query.get('soak') !== '1') {
        return;
    }
    var client = global.KorvelClient;
    var modules = global.DemoModules;
    var document = global.document;

    var STEP_MS = Number(query.get('soakStepMs')) || 20;
    var BURST = Number(query.get('soakBurst')) || 20;
    var USER = query.get('soakUser') || 'soak';
    var REPLY_WAIT_MS = 5000;   // a reply later than this counts as lost
    var LOGIN_WAIT_MS = 10000;
    var OK_EVERY_MS = 500;

    var replies = {};           // method -> number received
    var visibleMenus = [];      // the bar as the client last reported it
    var opened = {};            // paths switched to since the login
    var healthy = null;         // null until the first step of this page
    var lastOk = 0;
    var cycle = 0;
    var logins = 0;             // logins of this page, so that late answers find their own
    var settingsAsked = 0;      // "GetLocalConfig" replies before the settings module opened
    var pageStart = Date.now();

    function report(event) {
        event.t = Date.now();
        console.log('SOAK ' + JSON.stringify(event));
    }

    ['ReplyClientInfo', 'GetLocalConfig', 'ResponseShowUserGuide'].forEach(function (method) {
        replies[method] = 0;
        client.on(method, function () { replies[method] += 1; });
    });
    client.on('NotifyMenuNumUpdate', function (params) {
        visibleMenus = Array.isArray(params.visibleMenuPath) ? params.visibleMenuPath : [];
    });

    function pause(ms) {
        return new Promise(function (resolve) { global.setTimeout(resolve, ms); });
    }

    // Resolves with true once test() holds, with false after timeoutMs.
    function waitFor(test, timeoutMs) {
        var until = Date.now() + timeoutMs;
        return new Promise(function (resolve) {
            (function poll() {
                if (test()) {
                    resolve(true);
                } else if (Date.now() >= until) {
                    resolve(false);
                } else {
                    global.setTimeout(poll, 10);
                }
            })();
        });
    }

    // The bar holds only modules this login opened (and the two that every login shows).
    function barMatches() {
        return visibleMenus.every(function (path) {
            return opened[path] || path === modules.HOME || path === modules.NAVIGATION;
        });
    }

    function step(ok, what) {
        var now = Date.now();
        if (!ok) {
            if (healthy !== false) {
                report({ e: 'fail', what: what, cycle: cycle });
            }
            healthy = false;
            return;
        }
        if (healthy !== true || now - lastOk >= OK_EVERY_MS) {
            report({ e: 'ok', cycle: cycle, bar: barMatches(), up: now - pageStart });
            lastOk = now;
        }
        healthy = true;
    }

    function click(selector) {
        var element = document.querySelector(selector);
        if (!element) {
            return false;
        }
        element.click();
        return true;
    }

    function loggedIn() {
        return global.DemoApp.isLoggedIn();
    }

    async function logIn() {
        if (loggedIn()) {
            return true;
        }
        if (!byId('loginButton').disabled) {
            byId('userName').value = USER;
            byId('password').value = 'demo';
            byId('loginForm').requestSubmit();
        }
        if (!await waitFor(function () {
            return loggedIn() || (!byId('loginButton').disabled && !byId('loginError').hidden);
        }, LOGIN_WAIT_MS) || !loggedIn()) {
            step(false, 'login');
            await pause(500);
            return false;
        }
        opened = {};
        visibleMenus = [];
        logins += 1;
        report({ e: 'login', cycle: cycle });
        return true;
    }

    function byId(id) {
        return document.getElementById(id);
    }

    // Reports what the service answers to the session check of the module switch just made
    // ("timeout" when it does not answer in time), while the page goes on at its pace. An
    // answer that comes after this login has ended says nothing about the next one.
    function watchSession() {
        var login = logins;
        Promise.race([
            global.DemoApp.lastSessionCheck(),
            pause(REPLY_WAIT_MS).then(function () { return 'timeout'; })
        ]).then(function (status) {
            if (login === logins) {
                step(status === 200, 'session check ' + status);
            }
        });
    }

    // A module switch as the client's toolbar makes it; a hop on the way to another module
    // leaves the service out.
    async function open(path, hop) {
        global.DemoApp.openModule(path);
        opened[path.split('?')[0]] = true;
        if (!hop) {
            watchSession();
        }
        await pause(STEP_MS);
        return loggedIn();
    }

    async function press(selector) {
        if (click(selector)) {
            await pause(STEP_MS);
        }
    }

    async function useModule(module) {
        var body = '#moduleBody ';
        if (module.view === 'plugin') {
            // One of the module's plugin buttons per visit, the next one at the next cycle.
            var buttons = document.querySelectorAll(body + '[data-method]');
            if (buttons.length) {
                buttons[cycle % buttons.length].click();
                await pause(STEP_MS);
            }
        } else if (module.view === 'alarm') {
            await press(body + '[data-action="newMessage"]');
            await press(body + '[data-action="alarm"]');
        } else if (module.view === 'settings') {
            // The view asks the client for the settings as it shows.
            await waitFor(function () { return replies.GetLocalConfig > settingsAsked; },
                          REPLY_WAIT_MS);
            await press(body + 'button[type="submit"]');
        } else if (module.view === 'videoShop') {
            // The client closes the module's button and asks the page for its neighbour.
            await press(body + '[data-action="closeVideoShop"]');
            await waitFor(function () {
                return global.DemoApp.currentPath() !== module.menuPath;
            }, REPLY_WAIT_MS);
        }
    }

    // Calls that the client answers, all at once; returns how many answers did not come.
    async function burst() {
        var before = replies.ReplyClientInfo;
        for (var i = 0; i < BURST; ++i) {
            client.call('GetClientInfo', {});
        }
        await waitFor(function () { return replies.ReplyClientInfo - before >= BURST; },
                      REPLY_WAIT_MS);
        var lost = Math.max(0, BURST - (replies.ReplyClientInfo - before));
        step(lost === 0, 'burst lost ' + lost);
        return lost;
    }

    async function runCycle() {
        var started = Date.now();
        var calls = 0;
        var lost = 0;
        var phases = {};
        var phaseStart = started;
        function phase(name) {
            var now = Date.now();
            phases[name] = now - phaseStart;
            phaseStart = now;
        }
        if (!await logIn()) {
            return;
        }
        phase('login');
        var list = modules.list.filter(function (m) { return m.menuNavigation; });
        for (var i = 0; i < list.length; ++i) {
            var module = list[i];
            // Every other module from the home page's tiles, the rest from the navigation.
            var from = i % 2 === 0 ? modules.HOME : modules.NAVIGATION;
            var item = i % 2 === 0 ? '.tile' : '.module-row';
            if (!await open(from, true)) {
                return;
            }
            settingsAsked = replies.GetLocalConfig;
            if (!click('#moduleBody ' + item + '[data-path="' + module.menuPath + '"]')) {
                step(false, 'no ' + item + ' for ' + module.menuPath);
                continue;
            }
            opened[module.menuPath] = true;
            watchSession();
            await pause(STEP_MS);
            await useModule(module);
            if (!loggedIn()) {
                return;
            }
        }

        phase('modules');
        if (!await open(modules.DIAGNOSTICS)) {
            return;
        }
        var guides = replies.ResponseShowUserGuide;
        await press('#moduleBody [data-action="guide"]');
        var guideShown = await waitFor(function () {
            return replies.ResponseShowUserGuide > guides;
        }, REPLY_WAIT_MS);
        await press('#moduleBody [data-action="quitGuide"]');
        await press('#moduleBody [data-action="notice"]');
        // Without "params" the client refuses the call and says so in a notification.
        if (global.ClientObject && typeof global.ClientObject.RPCCall === 'function') {
            global.ClientObject.RPCCall('{"method":"SoakNotification"}');
        }
        phase('diagnostics');
        calls += BURST;
        lost += await burst();
        phase('burst');

        if (!await open(modules.USER_INFO)) {
            return;
        }
        await press('#moduleBody button[type="submit"]');
        var bar = barMatches();
        await press('#moduleBody [data-action="logout"]');
        phase('user');
        cycle += 1;
        // The page's elements and its JavaScript heap (live objects and garbage not yet
        // collected): a page that keeps growing shows here. Chromium gives the heap's exact
        // figures only with --enable-precise-memory-info, rounded and cached otherwise.
        var memory = global.performance.memory || {};
        report({ e: 'cycle', cycle: cycle, calls: calls, lost: lost, bar: bar,
                 guide: guideShown, ms: Date.now() - started, phases: phases,
                 elements: document.getElementsByTagName('*').length,
                 heap: memory.usedJSHeapSize, heapTotal: memory.totalJSHeapSize });
    }

    async function run() {
        // The page's own start first: its login form and the client's bridge.
        await pause(STEP_MS);
        report({ e: 'start' });
        for (;;) {
            try {
                await runCycle();
            } catch (e) {
                step(false, 'exception ' + e);
                await pause(500);
            }
        }
    }

    global.addEventListener('load', run);
})(window);
