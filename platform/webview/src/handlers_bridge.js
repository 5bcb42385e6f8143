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
