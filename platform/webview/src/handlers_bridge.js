// Bridge world (isolated from page scripts), every frame, after qwebchannel.js:
// forwards the page world's posts to the application with the frame's own
// origin and whether it is the top frame, which page scripts cannot forge.
// Posts made before the channel is up are kept and sent in order. @EVENT@ and
// @OBJECT@ are filled in by the view.
(function () {
    'use strict';
    var eventName = @EVENT@;
    var objectName = @OBJECT@;
    var pending = [];
    var bridge = null;
    var mainFrame = window.top === window;

    function send(detail) {
        bridge.postMessage(detail, String(location.origin), mainFrame);
    }

    document.addEventListener(eventName, function (event) {
        var detail = event.detail;
        if (typeof detail !== 'string')
            return;
        if (bridge)
            send(detail);
        else
            pending.push(detail);
    }, true);

    // A link the user activates in this document is reported to the
    // application, which decides where it goes; links followed by scripts
    // reach it as plain navigations. Links the page handled itself
    // (preventDefault) are left alone.
    function activatedLink(event) {
        if (!event.isTrusted || event.defaultPrevented)
            return null;
        if (event.type === 'click' ? event.button !== 0 : event.button !== 1)
            return null;
        var path = event.composedPath();
        for (var i = 0; i < path.length; ++i) {
            var node = path[i];
            if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement)
                return node.hasAttribute('href') && !node.hasAttribute('download') ? node : null;
        }
        return null;
    }

    function onActivation(event) {
        var link = activatedLink(event);
        if (!link || !bridge)
            return;
        var target = (link.target || '').toLowerCase();
        var newWindow = event.button === 1 || event.ctrlKey || event.metaKey || event.shiftKey
            || (target !== '' && target !== '_self' && target !== '_top' && target !== '_parent');
        event.preventDefault();
        bridge.activateLink(String(link.href), mainFrame, newWindow);
    }
    window.addEventListener('click', onActivation, false);
    window.addEventListener('auxclick', onActivation, false);

    var attempts = 0;
    function connect() {
        if (typeof qt === 'undefined' || !qt.webChannelTransport) {
            // The transport arrives shortly after the document; frames
            // without one never get it, so stop asking after a while.
            if (++attempts < 300)
                setTimeout(connect, 10);
            return;
        }
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects[objectName];
            if (!bridge)
                return;
            var queued = pending;
            pending = [];
            queued.forEach(send);
        });
    }
    connect();
})();
