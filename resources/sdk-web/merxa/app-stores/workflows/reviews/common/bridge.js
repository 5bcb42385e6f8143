// The pages' side of the application's script bridge: post a bridge function
// to window.webkit.messageHandlers.JSBridge; when an answer is wanted, the
// application calls CallBackBridge with the JSON text of
// {"callback": <id>, "content": <what was sent>}.
var MerxaSample = (function () {
    'use strict';
    var waiting = {};
    var nextId = 1;

    function post(name, parameters, content, onAnswer) {
        var message = { 'function': name, 'parameters': parameters || {} };
        if (onAnswer) {
            message.callback = nextId;
            message.content = content;
            waiting[nextId++] = onAnswer;
        }
        var handlers = window.webkit && window.webkit.messageHandlers;
        if (handlers && handlers.JSBridge)
            handlers.JSBridge.postMessage(message);
        else
            console.log('Not inside the application: ' + JSON.stringify(message));
    }

    window.CallBackBridge = function (text) {
        var answer = JSON.parse(text);
        var onAnswer = waiting[answer.callback];
        delete waiting[answer.callback];
        if (onAnswer)
            onAnswer(answer.content);
    };

    function language() {
        var match = /\/([a-z]{2})\.html$/.exec(location.pathname);
        return match ? match[1] : 'en';
    }

    // Wires the buttons that a page has, by id.
    function wire() {
        var on = function (id, action) {
            var element = document.getElementById(id);
            if (element)
                element.addEventListener('click', action);
        };
        var never = document.getElementById('never');
        var rememberChoice = function () {
            if (never)
                post('UpdateDoNotShow', { isDoNotShow: never.checked });
        };
        on('rate', function () {
            post('OpenAppStoreRating');
            post('CloseWindow');
        });
        on('survey', function () {
            post('ShowSurveyPage', { url: 'survey/' + language() + '.html' });
        });
        on('later', function () {
            rememberChoice();
            post('CloseWindow');
        });
        on('back', function () {
            post('NavigateToPageForRating', { url: 'intro/' + language() + '.html' });
        });
        on('send', function () {
            var text = document.getElementById('feedback').value;
            // The answer echoes what was sent: the page shows it as received.
            post('UpdateDoNotShow', { isDoNotShow: true }, text, function (echo) {
                document.getElementById('status').textContent = document.getElementById('status').dataset.thanks;
                setTimeout(function () { post('CloseWindow'); }, 1200);
            });
        });
    }

    document.addEventListener('DOMContentLoaded', wire);
    return { post: post, language: language };
})();
