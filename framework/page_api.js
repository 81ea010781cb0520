// The page side of the deskview command bridge. Injected at document start into every top-level
// document, before any page script. The invoke key stays inside this closure; the built-ins it
// relies on are captured now, so a page that replaces them later cannot read the key or the
// replies through them.
(function () {
  'use strict';
  var KEY = "__DESKVIEW_INVOKE_KEY__";
  var root = window;
  if (Object.prototype.hasOwnProperty.call(root, '__DESKVIEW__')) return;
  var handlers = root.webkit && root.webkit.messageHandlers;
  var channel = handlers && handlers.deskview;
  if (!channel) return;

  // Captured once: every call below goes through these, never through a lookup that a page
  // script could have replaced in the meantime (Function.prototype.call, Promise.prototype.then,
  // a typed array's methods...).
  var apply = Reflect.apply;
  var postMessage = channel.postMessage;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var freeze = Object.freeze;
  var create = Object.create;
  var define = Object.defineProperty;
  var hasOwn = Object.prototype.hasOwnProperty;
  var PromiseCtor = Promise;
  var then = Promise.prototype.then;
  var isView = ArrayBuffer.isView;
  var isArray = Array.isArray;
  var getPrototype = Object.getPrototypeOf;
  var ObjectPrototype = Object.prototype;
  var Uint8ArrayCtor = Uint8Array;
  var typedArray = Object.getPrototypeOf(Uint8Array.prototype);
  var subarray = typedArray.subarray;
  var getter = function (proto, name) {
    return Object.getOwnPropertyDescriptor(proto, name).get;
  };
  var byteCount = getter(typedArray, 'length');
  var viewParts = [[getter(typedArray, 'buffer'), getter(typedArray, 'byteOffset'),
                    getter(typedArray, 'byteLength')],
                   [getter(DataView.prototype, 'buffer'), getter(DataView.prototype, 'byteOffset'),
                    getter(DataView.prototype, 'byteLength')]];
  var bufferBytes = getter(ArrayBuffer.prototype, 'byteLength');
  // Whether the getter takes `value` as its receiver: the one test of a built-in's kind that no
  // page script can answer for it (instanceof asks the constructor, which a page can change).
  var takes = function (get, value) {
    try {
      apply(get, value, []);
      return true;
    } catch (e) {
      return false;
    }
  };
  var isTyped = function (view) {
    return takes(byteCount, view);
  };
  var isBuffer = function (value) {
    if (value === null || typeof value !== 'object' || isArray(value)) return false;
    return getPrototype(value) !== ObjectPrototype && takes(bufferBytes, value);
  };
  var StringCtor = String;
  var toWellFormed = String.prototype.toWellFormed;
  var charCodeAt = String.prototype.charCodeAt;
  var sliceText = String.prototype.slice;
  var fromCharCode = String.fromCharCode;
  var toBase64 = btoa;
  var later = setTimeout;
  var ignore = function () {};
  // "<length>:<key>": the fixed start of every call text.
  var head = KEY.length + ':' + KEY;

  function post(text) {
    return apply(postMessage, channel, [text]);
  }

  function has(object, name) {
    return apply(hasOwn, object, [name]);
  }

  // A lone surrogate becomes U+FFFD, so that the text reaches the native side whole: its UTF-8
  // would stop short at one.
  function wellFormed(text) {
    if (typeof toWellFormed === 'function') return apply(toWellFormed, text, []);
    var out = '';
    for (var i = 0; i < text.length; i++) {
      var c = apply(charCodeAt, text, [i]);
      var next = i + 1 < text.length ? apply(charCodeAt, text, [i + 1]) : 0;
      if (c >= 0xd800 && c <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
        out += apply(sliceText, text, [i, i + 2]);
        i++;
      } else {
        out += c >= 0xd800 && c <= 0xdfff ? '\ufffd' : apply(sliceText, text, [i, i + 1]);
      }
    }
    return out;
  }

  // Raw bytes travel as base64 text: the engine's channel carries texts reliably.
  function base64(bytes) {
    var binary = '';
    var length = apply(byteCount, bytes, []);
    for (var i = 0; i < length; i += 0x8000) {
      binary += apply(fromCharCode, null, apply(subarray, bytes, [i, i + 0x8000]));
    }
    return toBase64(binary);
  }

  // One text for the whole call: the key, the command and their lengths, then 'j' and the JSON
  // text of the arguments or 'b' and the base64 text of raw bytes. A text holds no object, so
  // no setter or getter of the page ever sees the key.
  function message(command, args) {
    var cmd = wellFormed(StringCtor(command));
    var call = head + cmd.length + ':' + cmd;
    if (isBuffer(args)) return call + 'b' + base64(new Uint8ArrayCtor(args));
    if (isView(args)) {
      var parts = viewParts[isTyped(args) ? 0 : 1];
      var view = new Uint8ArrayCtor(apply(parts[0], args, []), apply(parts[1], args, []),
                                    apply(parts[2], args, []));
      return call + 'b' + base64(view);
    }
    var text = args === undefined ? '{}' : stringify(args);
    return call + 'j' + (text === undefined ? 'null' : text);
  }

  function errorText(e) {
    return e && typeof e.message === 'string' ? e.message : StringCtor(e);
  }

  // Resolves with the command's value or rejects with its error (normally a text). A call that
  // the native side leaves unanswered stays pending.
  function invoke(command, args) {
    return new PromiseCtor(function (resolve, reject) {
      var sent;
      try {
        sent = post(message(command, args));
      } catch (e) {
        reject(errorText(e));
        return;
      }
      apply(then, sent, [function (reply) {
        var r;
        try {
          r = parse(reply);
        } catch (e) {
          return;
        }
        if (r !== null && typeof r === 'object' && has(r, 'ok')) resolve(r.ok);
        else if (r !== null && typeof r === 'object' && has(r, 'err')) reject(r.err);
      }, ignore]);
    });
  }

  // By id: the event's name and the handler. Without a prototype, no setter of the page sees them.
  var listeners = create(null);
  var nextId = 1;

  function listen(event, handler) {
    if (typeof handler !== 'function') {
      return new PromiseCtor(function (resolve, reject) {
        reject('listen: handler must be a function');
      });
    }
    var id = nextId++;
    // Registered before the call, so nothing emitted right after it is missed.
    listeners[id] = { event: event, handler: handler };
    return apply(then, invoke('plugin:event|listen', { event: event, handler: id }), [function () {
      return function unlisten() {
        delete listeners[id];
        return invoke('plugin:event|unlisten', { event: event, eventId: id });
      };
    }, function (e) {
      delete listeners[id];
      throw e;
    }]);
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event: event, payload: payload });
  }

  function emitTo(target, event, payload) {
    return invoke('plugin:event|emit_to', { target: target, event: event, payload: payload });
  }

  // Called by the native side with {event, ids, payload}.
  function deliver(delivery) {
    var ids = delivery.ids;
    for (var i = 0; i < ids.length; i++) {
      var entry = listeners[ids[i]];
      if (!entry) continue;
      try {
        entry.handler({ event: delivery.event, id: ids[i], payload: delivery.payload });
      } catch (e) {
        later(function () { throw e; }, 0);
      }
    }
  }

  // A document restored from the back-forward cache still has its listeners, but the native side
  // forgot them when the next document came: they are registered again. Capturing, so that this
  // runs before any listener of the page.
  function relisten(e) {
    if (!e || e.persisted !== true) return;
    for (var id in listeners) {
      apply(then, invoke('plugin:event|listen', { event: listeners[id].event, handler: +id }),
            [ignore, ignore]);
    }
  }
  if (typeof root.addEventListener === 'function') root.addEventListener('pageshow', relisten, true);

  var api = freeze({
    core: freeze({ invoke: invoke }),
    event: freeze({ listen: listen, emit: emit, emitTo: emitTo, __deliver: deliver })
  });
  define(root, '__DESKVIEW__', { value: api, writable: false, configurable: false, enumerable: false });
})();
