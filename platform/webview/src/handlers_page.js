// Page world, every frame, before any page script: window.webkit.messageHandlers
// with one handler per registered name. A post becomes a DOM event that the
// bridge world (handlers_bridge.js) forwards to the application, so the page
// never touches the channel itself. @NAMES@ and @EVENT@ are filled in by the view.
(function () {
    'use strict';
    var names = @NAMES@;
    var eventName = @EVENT@;
    var stringify = JSON.stringify;
    var dispatch = EventTarget.prototype.dispatchEvent;
    var CustomEventCtor = CustomEvent;
    var doc = document;
    var webkit = window.webkit || (window.webkit = {});
    var handlers = webkit.messageHandlers || (webkit.messageHandlers = {});
    names.forEach(function (name) {
        if (Object.prototype.hasOwnProperty.call(handlers, name))
            return;
        var handler = {};
        Object.defineProperty(handler, 'postMessage', {
            value: function (body) {
                // Like a structured clone: throws on what cannot be sent.
                var text = stringify(body === undefined ? null : body);
                var detail = stringify({ name: name, body: text === undefined ? 'null' : text });
                dispatch.call(doc, new CustomEventCtor(eventName, { detail: detail }));
            }
        });
        Object.defineProperty(handlers, name, { value: Object.freeze(handler), enumerable: true });
    });
})();
