/*
 * Runs events authored in content and converts them to and from JSON. Read turns each array entry
 * into a call by resolving its target, reading its arguments and checking that the named method
 * exists with that many of them, so mistakes surface on loading and not when the event fires.
 * Invoke then runs the stored calls through the type registry, followed by the listeners added in
 * code. Write produces the same shape that Read accepts, leaving the code listeners out.
 */
#include "platform/content/AuthoredEvent.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"

namespace arbook {

void AuthoredEvent::Invoke() const {
    // Copies, so a call or listener may change the event while it runs.
    auto authored = calls;
    for (auto& call : authored)
        if (Object* target = call.target.get()) TypeRegistry::Invoke(*target, call.method, call.args);
    // Copied only after the authored calls have run, so a listener added by one of them still runs
    // in this Invoke. One removed by an earlier listener in the loop below runs this time too.
    std::vector<std::function<void()>> fns;
    for (auto& l : listeners_) fns.push_back(l.fn);
    for (auto& fn : fns) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in event listener: ") + e.what());
        }
    }
}

int AuthoredEvent::AddListener(std::function<void()> listener) {
    // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
    // listener.
    int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void AuthoredEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.id == id; });
}

void AuthoredEvent::RemoveAllListeners() { listeners_.clear(); }

namespace {

// A string is a reference only when it starts with '#': "#door" names an object, while "door" and
// the empty string are plain text. An object needs a "ref" key.
bool IsReference(const Json& j) {
    if (j.is_string())
        return !j.get_ref<const std::string&>().empty() && j.get_ref<const std::string&>()[0] == '#';
    return j.is_object() && j.contains("ref");
}

// Whether `target` (or, for a scene object, one of its components) has `method` taking `arity`.
const MethodInfo* FindOperation(Object& target, const std::string& method) {
    if (const TypeInfo* info = TypeRegistry::FindFor(target))
        if (auto* m = TypeRegistry::FindMethod(*info, method)) return m;
    // The target's own type has been tried first; then its components are searched in order and
    // the first one with a method of that name wins. The argument count plays no part here and is
    // compared by the caller.
    if (auto* so = dynamic_cast<SceneObject*>(&target))
        for (auto& c : so->components())
            if (const TypeInfo* ci = TypeRegistry::FindFor(*c))
                if (auto* m = TypeRegistry::FindMethod(*ci, method)) return m;
    return nullptr;
}

}  // namespace

MethodArg ReadMethodArg(const Json& j, ReadContext& ctx) {
    if (j.is_null()) return std::monostate{};
    if (j.is_boolean()) return j.get<bool>();
    // Integers are tested before floats so that 3 is kept as an int64_t and 3.0 as a double.
    if (j.is_number_integer() || j.is_number_unsigned()) return j.get<int64_t>();
    if (j.is_number_float()) return j.get<double>();
    // Must come before the plain string case, which would otherwise take "#door" as text.
    if (IsReference(j)) return Ref<Object>(ctx.ResolveObject(j));
    if (j.is_string()) return j.get<std::string>();
    ctx.Fail(std::string("expected a boolean, number, string or reference, got ") + JsonKindName(j));
}

Json WriteMethodArg(const MethodArg& arg, WriteContext& ctx) {
    // The case numbers follow the order of the alternatives in MethodArg. Reordering those without
    // changing this switch would make std::get throw.
    switch (arg.index()) {
        case 0:
            return nullptr;
        case 1:
            return std::get<bool>(arg);
        case 2:
            return std::get<int64_t>(arg);
        case 3:
            return std::get<double>(arg);
        case 4:
            return std::get<std::string>(arg);
        default:
            return ctx.WriteObject(std::get<Ref<Object>>(arg).get());
    }
}

void FieldCodec<AuthoredEvent>::Read(const Json& j, AuthoredEvent& out, ReadContext& ctx) {
    if (!j.is_array()) ctx.Fail(std::string("expected an array of calls, got ") + JsonKindName(j));
    // Calls gather in a local list and reach `out` only when the whole array has passed, so a
    // failure part way leaves the event as it was.
    std::vector<AuthoredCall> calls;
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope s(ctx, i);
        const Json& c = j[i];
        if (!c.is_object()) ctx.Fail(std::string("expected a call object, got ") + JsonKindName(c));
        // Unknown keys are refused, so a misspelt "arg" is reported instead of quietly giving a
        // call without arguments.
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "method" && it.key() != "args") {
                ReadContext::Scope k(ctx, it.key());
                ctx.Fail(std::string("unknown key '") + it.key() + "' of a call (target, method, args)");
            }
        AuthoredCall call;
        {
            // Each key gets its own block, so that its scope ends before the next key is read and
            // an error is placed at the right one.
            ReadContext::Scope k(ctx, "target");
            if (!c.contains("target")) ctx.Fail("a call needs a target");
            Object* target = ctx.ResolveObject(c["target"]);
            if (!target) ctx.Fail("a call needs a target");
            call.target = Ref<Object>(target);
        }
        {
            ReadContext::Scope k(ctx, "method");
            if (!c.contains("method") || !c["method"].is_string()) ctx.Fail("a call needs a method name");
            call.method = c["method"].get<std::string>();
        }
        if (c.contains("args")) {
            ReadContext::Scope k(ctx, "args");
            if (!c["args"].is_array())
                ctx.Fail(std::string("expected an array, got ") + JsonKindName(c["args"]));
            for (size_t a = 0; a < c["args"].size(); ++a) {
                ReadContext::Scope ai(ctx, a);
                call.args.push_back(ReadMethodArg(c["args"][a], ctx));
            }
        }
        const MethodInfo* m = FindOperation(*call.target.get(), call.method);
        if (!m) {
            ReadContext::Scope k(ctx, "method");
            const TypeInfo* ti = TypeRegistry::FindFor(*call.target.get());
            ctx.Fail("no operation '" + call.method + "' on " +
                     (ti ? ti->name : TypeDisplayName(typeid(*call.target.get()))) + " '" +
                     TypeRegistry::DisplayName(*call.target.get()) + "'");
        }
        // Missing "args" counts as none: a method taking one argument then fails with "takes 1
        // argument(s), got 0".
        if (m->arity != call.args.size()) {
            ReadContext::Scope k(ctx, "args");
            ctx.Fail("'" + call.method + std::string("' takes ") + std::to_string(m->arity) +
                     " argument(s), got " + std::to_string(call.args.size()));
        }
        calls.push_back(std::move(call));
    }
    out.calls = std::move(calls);
}

Json FieldCodec<AuthoredEvent>::Write(const AuthoredEvent& v, WriteContext& ctx) {
    Json a = Json::array();
    for (auto& call : v.calls) {
        Json c = {{"target", ctx.WriteObject(call.target.get())}, {"method", call.method}};
        // Left out when empty, which Read takes as no arguments.
        if (!call.args.empty()) {
            Json args = Json::array();
            for (auto& arg : call.args) args.push_back(WriteMethodArg(arg, ctx));
            c["args"] = args;
        }
        a.push_back(c);
    }
    return a;
}

}  // namespace arbook
