// Runs the channel bridge script of a top frame in a made-up window and feeds it steps from a
// JSON text: hellos posted to the window, messages over the ports they open, calls that page
// script dispatches, the channel coming up. Every call the bridge hands to the channel must
// be one that was due, in order, with the origin of the frame it came from: the top frame's
// own, or the origin the browser gave the hello that opened the port. A port opens for a
// hello with the relay key and one port, and for nothing else; at the end every due call has
// arrived. Throws on any difference, or when the script itself throws. Returns the trace of
// what happened, which the harness turns into coverage for the fuzzer (the script itself
// gives none).
(function (source, key) {
    'use strict';
    var makeBridge = new Function('window', 'self', 'document', 'QWebChannel', 'qt',
                                  'MessageChannel', 'Node', 'setTimeout', source);
    var TOP_ORIGIN = 'https://top.example';
    var HELLO = 'ZoCefRenderer.Relay';
    var fail = function (why) { throw new Error('relay check: ' + why); };

    var kind = function (value) {
        if (value === null)
            return 'null';
        if (Array.isArray(value))
            return 'array';
        if (typeof value === 'string')
            return value.length <= 2 ? 's:' + value : 's';
        return typeof value;
    };
    var shape = function (value) {
        if (!Array.isArray(value))
            return kind(value);
        return 'array' + value.length + '[' + value.slice(0, 4).map(kind).join(',') + ']';
    };
    // The messages a frame may relay, as the page protocol defines them.
    var dueFromPort = function (origin, data) {
        if (!Array.isArray(data))
            return null;
        var texts = function (from, to) {
            for (var i = from; i < to; ++i) {
                if (typeof data[i] !== 'string')
                    return false;
            }
            return true;
        };
        if (data[0] === 'r' && data.length === 2 && texts(1, 2))
            return ['rpcCall', origin, data[1]];
        if (data[0] === 'm' && data.length === 3 && texts(1, 3))
            return ['mainCall', origin, data[1], data[2]];
        if (data[0] === 'f' && data.length === 2 && typeof data[1] === 'boolean')
            return ['focus', data[1]];
        return null;
    };

    return function (input) {
        var trace = [];
        var note = function (text) { trace.push(text); };
        var steps;
        try {
            steps = JSON.parse(input);
            note('json');
        } catch (e) {
            steps = [['call', input]];
        }
        if (!Array.isArray(steps))
            steps = [['port', 0, steps]];

        var due = [];
        var arrived = function (call) {
            var expected = due.shift();
            if (!expected)
                fail('a call that was not due: ' + JSON.stringify(call));
            if (JSON.stringify(expected) !== JSON.stringify(call))
                fail('got ' + JSON.stringify(call) + ', due ' + JSON.stringify(expected));
            note('arrived ' + call[0]);
        };
        var bridge = {};
        Object.defineProperty(bridge, 'rpcCall', {
            set: function (value) { arrived(['rpcCall'].concat(value)); }
        });
        Object.defineProperty(bridge, 'mainCall', {
            set: function (value) { arrived(['mainCall'].concat(value)); }
        });
        Object.defineProperty(bridge, 'focusedNodeEditable', {
            set: function (value) { arrived(['focus', value]); }
        });
        // The channel comes up once, at a "ready" step or at the end.
        var channelCallback = null;
        var QWebChannel = function (transport, callback) { channelCallback = callback; };
        var channelUp = function () {
            var callback = channelCallback;
            channelCallback = null;
            if (callback) {
                note('up with ' + Math.min(due.length, 4) + ' due');
                callback({objects: {ZoCefBridge: bridge}});
            }
        };
        var windowListeners = [];
        var documentListeners = {};
        var window = {
            addEventListener: function (type, listener) {
                if (type === 'message')
                    windowListeners.push(listener);
            },
            postMessage: function () { }
        };
        window.top = window;
        var document = {
            activeElement: null,
            addEventListener: function (type, listener) {
                (documentListeners[type] = documentListeners[type] || []).push(listener);
            }
        };
        var MessageChannel = function () {
            this.port1 = {postMessage: function () { }};
            this.port2 = {};
        };
        makeBridge(window, {origin: TOP_ORIGIN}, document, QWebChannel,
                   {webChannelTransport: {}}, MessageChannel, {ELEMENT_NODE: 1}, function () { });

        var open = [];
        var dispatch = function (listeners, event) {
            var stopped = false;
            event.stopImmediatePropagation = function () { stopped = true; };
            for (var i = 0; i < listeners.length && !stopped; ++i)
                listeners[i](event);
        };
        steps.forEach(function (step) {
            if (!Array.isArray(step)) {
                note('step ' + kind(step));
                return;
            }
            switch (step[0]) {
            case 'hello': {
                var count = typeof step[3] === 'number' ? Math.min(Math.abs(step[3] | 0), 3) : 1;
                var ports = [];
                for (var i = 0; i < count; ++i)
                    ports.push({});
                var origin = step[2];
                dispatch(windowListeners, {data: step[1], origin: origin, ports: ports});
                var keyed = Array.isArray(step[1]) && step[1].length === 2 && step[1][0] === HELLO
                    && step[1][1] === key && count === 1;
                var opened = 0;
                ports.forEach(function (port) {
                    if (!port.onmessage)
                        return;
                    if (!keyed)
                        fail('a port opened by a hello without the key');
                    ++opened;
                    open.push({port: port, origin: String(origin)});
                });
                if (keyed && !opened)
                    fail('a hello with the key opened no port');
                note('hello ' + shape(step[1]) + ' ' + kind(origin) + ' ports ' + count
                     + (opened ? ' opened' : ''));
                break;
            }
            case 'port': {
                if (!open.length) {
                    note('port none open');
                    break;
                }
                var target = open[Math.abs(step[1] | 0) % open.length];
                var call = dueFromPort(target.origin, step[2]);
                if (call)
                    due.push(call);
                note('port ' + shape(step[2]) + (call ? ' due' : ''));
                target.port.onmessage({data: step[2]});
                break;
            }
            case 'call':
                if (typeof step[1] === 'string')
                    due.push(['rpcCall', TOP_ORIGIN, step[1]]);
                note('call ' + kind(step[1]));
                dispatch(documentListeners['ZoCefRenderer.RPCCall'] || [], {detail: step[1]});
                break;
            case 'main': {
                // The page hands its two arguments over as the text of a JSON array.
                var args = null;
                try {
                    args = JSON.parse(step[1]);
                } catch (e) {
                }
                var ok = Array.isArray(args) && args.length === 2 && typeof args[0] === 'string'
                    && typeof args[1] === 'string';
                if (ok)
                    due.push(['mainCall', TOP_ORIGIN, args[0], args[1]]);
                note('main ' + shape(args) + (ok ? ' due' : ''));
                dispatch(documentListeners['ZoCefRenderer.MainCall'] || [], {detail: step[1]});
                break;
            }
            case 'ready':
                note('ready');
                channelUp();
                break;
            default:
                note('step ' + shape(step));
            }
        });
        channelUp();
        if (due.length)
            fail(due.length + ' due calls never arrived, first ' + JSON.stringify(due[0]));
        return trace;
    };
})
