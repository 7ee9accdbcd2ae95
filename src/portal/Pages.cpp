/*
 * Draws the portal's pages as Html values and keeps no state between calls. A whole page is made
 * in two steps: its method fills a pattern for the main part, then Layout puts the head, the
 * sign-out form and the footer around it. The two live regions have methods of their own, which
 * the page calls to embed the region and the server calls again to answer a poll. Because both go
 * through the same drawing, equal records give equal markup and so an equal Stamp. Arguments stand
 * in the order of the "{}" they fill, so a changed pattern needs its list changed with it.
 */
#include "portal/Pages.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>

#include "portal/ProgressChart.h"

namespace arbook::portal {

namespace {

// The field name must stay "csrf": PortalServer::Accept reads the token of a posted form under
// that name, and a form without it is refused.
Html Hidden(const PageContext& ctx) {
    return Html::Fill("<input type=\"hidden\" name=\"csrf\" value=\"{}\">", {Html::Text(ctx.formToken)});
}

// Returns empty markup when there is nothing to say, so callers can place it in a pattern without
// a test. The role decides how a screen reader treats it: an alert is announced at once, a status
// when the reader is idle.
Html Shown(const Message& m) {
    if (m.kind == Message::Kind::None || m.text.empty()) return {};
    return m.kind == Message::Kind::Error
               ? Html::Fill("<p class=\"message error\" role=\"alert\">{}</p>", {Html::Text(m.text)})
               : Html::Fill("<p class=\"message notice\" role=\"status\">{}</p>", {Html::Text(m.text)});
}

// Takes the title as plain text and escapes it here, so callers must not escape it first. The
// script is deferred and so runs after the document is parsed, when the live region it looks for
// exists.
Html Layout(const PageContext& ctx, const std::string& title, const Html& main) {
    Html who;
    // With no e-mail the header simply has no sign-out block, as on the sign-in page or an error
    // page. Signing out is a post with the form token because the server refuses a post without
    // one.
    if (!ctx.email.empty())
        who = Html::Fill(
            "<div class=\"who\"><span>{}</span><form method=\"post\" action=\"/signout\">{}"
            "<button class=\"link\" type=\"submit\">Sign out</button></form></div>",
            {Html::Text(ctx.email), Hidden(ctx)});
    return Html::Fill(
        "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>{} \u00b7 arbook family portal</title>"
        "<link rel=\"stylesheet\" href=\"/static/portal.css\">"
        "<link rel=\"icon\" href=\"/static/icon.svg\" type=\"image/svg+xml\">"
        "<script src=\"/static/portal.js\" defer></script></head><body>"
        "<header class=\"top\"><a class=\"brand\" href=\"/\"><img src=\"/static/icon.svg\" alt=\"\" "
        "width=\"34\" "
        "height=\"34\"><span class=\"name\">arbook</span><span class=\"sub\">family "
        "portal</span></a>{}</header>"
        "<main>{}</main>"
        "<footer>Progress appears here as your child completes steps in the arbook app, on the device where "
        "you signed in and chose them.</footer></body></html>\n",
        {Html::Text(title), who, main});
}

// The first character of a nickname, for its round badge.
Html Initial(const std::string& name) {
    // An empty string has no first character to show, so the badge gets a question mark.
    if (name.empty()) return "?";
    auto c = static_cast<unsigned char>(name[0]);
    // Only ASCII is raised to upper case here. The byte was made unsigned above because toupper is
    // undefined for negative values.
    if (c < 0x80) return Html::Text(std::string(1, static_cast<char>(std::toupper(c))));
    // The lead byte of a UTF-8 character tells its length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4
    // is 14, so three; otherwise four. Taking one byte only would put a broken character on the
    // page.
    size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    // substr stops at the end of the string, so a name cut short inside a character does not read
    // past it.
    return Html::Text(name.substr(0, n));
}

// The view box is 100 units wide, so the percentage is the bar's width as it stands: 37 draws 37
// units. Values outside the range are clamped, 130 to 100 and -5 to 0, to keep the bar inside its
// track. It is hidden from screen readers because the number is printed beside it.
Html Meter(int percent) {
    return Html::Fill(
        "<svg class=\"meter\" viewBox=\"0 0 100 10\" preserveAspectRatio=\"none\" aria-hidden=\"true\">"
        "<rect class=\"track\" width=\"100\" height=\"10\" rx=\"5\"/>"
        "<rect class=\"fill\" width=\"{}\" height=\"10\" rx=\"5\"/></svg>",
        {Html::Number(std::clamp(percent, 0, 100))});
}

// Sums the step counts over a child's apps for the data-steps attribute. An app without detail
// adds nothing and a negative count is taken as 0, so counts of 4 and -1 and an app without detail
// give 4.
int StepsSeen(const ChildProgress& p) {
    int n = 0;
    for (auto& app : p.apps)
        if (app.detail) n += std::max(app.detail->CurrentTotalCount, 0);
    return n;
}

// The id is percent-encoded so that it stays one path segment, which the server's
// "/children/([^/]+)" routes need. The suffix is only escaped as text, so its own slash survives,
// as in "/progress".
Html ChildUrl(const ChildRecord& child, const char* suffix = "") {
    return Html::Fill("/children/{}{}", {Html::PathSegment(child.id), Html::Text(suffix)});
}

}  // namespace

// The placeholder is for display. The rename form in Child is filled from the stored nickname
// instead, so that the placeholder is not saved as a name.
std::string Pages::Name(const ChildRecord& child) {
    return child.hasNickname ? child.nickname : "(no nickname)";
}

std::string Pages::Stamp(const Html& region) {
    // A 16-byte hash without a key, written as 32 hex digits; the buffer below has one more place
    // for the closing zero.
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(region.str().data()),
                       region.str().size(), nullptr, 0);
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    // The quotes belong to the ETag syntax. In the data-stamp attribute they are escaped, and the
    // browser decodes them again, so the script compares the same 34 characters it finds in the
    // response header.
    return std::string("\"") + hex + "\"";
}

// The typed e-mail comes back after a refused attempt, the password does not. The form is marked
// novalidate so that the browser does not stop it with messages of its own and the server's
// message is the one shown.
Html Pages::SignIn(const PageContext& ctx, const std::string& email, const Message& message) {
    Html main = Html::Fill(
        "<section class=\"card narrow\"><h1>Welcome back</h1>"
        "<p class=\"lead\">Sign in to see what your children have explored in the app.</p>{}"
        "<form method=\"post\" action=\"/signin\" class=\"stack\" novalidate>{}"
        "<label>E-mail<input type=\"text\" name=\"email\" inputmode=\"email\" autocomplete=\"username\" "
        "autocapitalize=\"none\" spellcheck=\"false\" value=\"{}\"></label>"
        "<label>Password<input type=\"password\" name=\"password\" autocomplete=\"current-password\"></label>"
        "<button type=\"submit\">Sign in</button></form>"
        "<p class=\"switch\">New here? <a href=\"/signup\">Create an account</a></p></section>",
        {Shown(message), Hidden(ctx), Html::Text(email)});
    return Layout(ctx, "Sign in", main);
}

// The field "again" is compared with "password" by the server's sign-up handler; the page itself
// checks neither. The hint about the length is plain text, so it has to be changed by hand when
// the rule changes.
Html Pages::SignUp(const PageContext& ctx, const std::string& email, const Message& message) {
    Html main = Html::Fill(
        "<section class=\"card narrow\"><h1>Create your family account</h1>"
        "<p class=\"lead\">With it you sign in to the app on your child's device, and here to follow their "
        "progress.</p>{}"
        "<form method=\"post\" action=\"/signup\" class=\"stack\" novalidate>{}"
        "<label>E-mail<input type=\"text\" name=\"email\" inputmode=\"email\" autocomplete=\"username\" "
        "autocapitalize=\"none\" spellcheck=\"false\" value=\"{}\"></label>"
        "<label>Password<input type=\"password\" name=\"password\" autocomplete=\"new-password\"></label>"
        "<label>Repeat the password<input type=\"password\" name=\"again\" "
        "autocomplete=\"new-password\"></label>"
        "<p class=\"hint\">At least 8 characters.</p>"
        "<button type=\"submit\">Create account</button></form>"
        "<p class=\"switch\">Already have an account? <a href=\"/signin\">Sign in</a></p></section>",
        {Shown(message), Hidden(ctx), Html::Text(email)});
    return Layout(ctx, "Create an account", main);
}

Html Pages::ChildrenLive(const std::vector<ChildSummary>& children) {
    // This markup is also what a poll returns, so the list appears in an open page as soon as a
    // first child exists.
    if (children.empty())
        return "<div class=\"card empty\"><p>No children yet.</p><p class=\"hint\">Add a child below: the "
               "app "
               "then lists them after you sign in there.</p></div>";
    Html items;
    for (const ChildSummary& s : children) {
        Html apps;
        for (const AppRecord& app : s.progress.apps) {
            const int pct = ProgressChart::Overall(app);
            apps += Html::Fill(
                "<span class=\"app-line\"><span class=\"app-name\">{}</span>{}<span "
                "class=\"pct\">{}%</span></span>",
                {Html::Text(app.app), Meter(pct), Html::Number(pct)});
        }
        // A child without app records still gets a card, with this line where the meters would be.
        if (apps.empty()) apps = "<span class=\"none\">No steps recorded yet</span>";
        const std::string name = Name(s.child);
        items += Html::Fill(
            "<li><a class=\"child-card\" href=\"{}\"><span class=\"child-top\"><span class=\"avatar\" "
            "aria-hidden=\"true\">{}</span><span class=\"child-name\">{}</span></span>{}</a></li>",
            {ChildUrl(s.child), Initial(name), Html::Text(name), apps});
    }
    // The lambda is called on the spot and adds up StepsSeen over the children, so two children
    // with 4 and 7 steps give data-steps="11".
    return Html::Fill("<ul class=\"children\" data-steps=\"{}\">{}</ul>", {Html::Number([&] {
                                                                               int n = 0;
                                                                               for (auto& s : children)
                                                                                   n += StepsSeen(s.progress);
                                                                               return n;
                                                                           }()),
                                                                           items});
}

Html Pages::Children(const PageContext& ctx, const std::vector<ChildSummary>& children,
                     const Message& message, const std::string& typedNickname) {
    // Drawn once and used twice below, for the stamp and for the region's content, so the stamp is
    // that of the markup actually sent. Drawing it before the pattern is filled also keeps the
    // argument list readable.
    const Html live = ChildrenLive(children);
    // The one message has two possible places: an error belongs to the add form and is shown
    // beside it, a notice goes to the top of the page. The other place gets empty markup, so it is
    // never shown twice.
    const bool addFailed = message.kind == Message::Kind::Error;
    Html main = Html::Fill(
        "<div class=\"page-head\"><div><h1>Your children</h1><p class=\"lead\">Choose a child to see each "
        "experiment and the steps they have seen.</p></div></div>{}"
        "<section id=\"children\" data-live=\"/live/children\" data-stamp=\"{}\" "
        "data-interval=\"{}\">{}</section>"
        "<section class=\"card\"><h2>Add a child</h2>"
        "<p class=\"hint\">The nickname is what the app shows in its list of children, so your child can "
        "find "
        "their own.</p>{}"
        "<form method=\"post\" action=\"/children\" class=\"inline\">{}"
        "<label>Nickname<input type=\"text\" name=\"nickname\" maxlength=\"{}\" autocomplete=\"off\" "
        "value=\"{}\">"
        "</label><button type=\"submit\">Add child</button></form></section>",
        {addFailed ? Html() : Shown(message), Html::Text(Stamp(live)), Html::Number(ctx.pollSeconds), live,
         addFailed ? Shown(message) : Html(), Hidden(ctx), Html::Number(FamilyRecords::kMaxNicknameLength),
         Html::Text(typedNickname)});
    return Layout(ctx, "Your children", main);
}

Html Pages::ChildLive(const ChildSummary& s) {
    const std::string name = Name(s.child);
    // Without any progress the region says so and carries data-steps="0"; the loop over the apps
    // is not reached.
    if (s.progress.empty())
        return Html::Fill(
            "<div class=\"card empty\" data-steps=\"0\"><p>Nothing recorded yet.</p><p class=\"hint\">When "
            "{} "
            "completes a step in the app, it shows up here within a few seconds.</p></div>",
            {Html::Text(name)});
    Html apps;
    for (const AppRecord& app : s.progress.apps) {
        const int pct = ProgressChart::Overall(app);
        // A record that could be read only in part still shows what was read, with this warning
        // above it.
        Html problem;
        if (!app.problem.empty())
            problem = Html::Fill("<p class=\"message warn\">Part of the record could not be read ({}).</p>",
                                 {Html::Text(app.problem)});
        // The body has four cases: experiments give chart and table; no detail and no problem
        // means that only a percentage is known; detail without experiments says that none is
        // recorded; and with a problem but no experiments it stays empty, because the warning
        // already explains the gap.
        Html body;
        if (app.detail && !app.detail->Experiments.empty()) {
            Html rows;
            for (const auto& [experiment, e] : app.detail->Experiments) {
                Html steps;
                for (const auto& step : e.ExperimentViewedList)
                    steps += Html::Fill("<li>{}</li>", {Html::Text(step)});
                // e.TotalExperiments is printed as the experiment's percentage, under the heading
                // "Done", and not as a count.
                rows += Html::Fill(
                    "<tr><td>{}</td><td class=\"num\">{}%</td><td><ul class=\"steps\">{}</ul></td></tr>",
                    {Html::Text(experiment), Html::Number(e.TotalExperiments), steps});
            }
            const int count = app.detail->CurrentTotalCount;
            body = Html::Fill(
                "{}<table class=\"experiments\"><thead><tr><th>Experiment</th><th>Done</th><th>Steps "
                "seen</th>"
                "</tr></thead><tbody>{}</tbody></table><p class=\"hint\">{} {} seen in all.</p>",
                {ProgressChart::Svg(app), rows, Html::Number(count),
                 count == 1 ? Html("step") : Html("steps")});
        } else if (!app.detail && app.problem.empty()) {
            body = "<p class=\"hint\">The app has recorded an overall percentage only.</p>";
        } else if (app.problem.empty()) {
            body = "<p class=\"hint\">No experiment recorded yet.</p>";
        }
        apps += Html::Fill(
            "<article class=\"card app\"><div class=\"app-head\"><h2>{}</h2><p class=\"overall\"><span "
            "class=\"big\">{}%</span> done</p></div>{}{}</article>",
            {Html::Text(app.app.empty() ? "(no app name)" : app.app), Html::Number(pct), problem, body});
    }
    return Html::Fill("<div data-steps=\"{}\">{}</div>", {Html::Number(StepsSeen(s.progress)), apps});
}

Html Pages::Child(const PageContext& ctx, const ChildSummary& s, const Message& message,
                  const std::string& typedNickname) {
    const std::string name = Name(s.child);
    // As in Children, one drawing serves both the stamp and the content.
    const Html live = ChildLive(s);
    // An error comes from the rename form, so it is shown there and the input keeps what was
    // typed. Otherwise the message goes to the top and the input holds the stored nickname, which
    // may be empty.
    const bool renameFailed = message.kind == Message::Kind::Error;
    // The region's address is "/live" followed by the child's own progress path, for example
    // /live/children/abc/progress, and must match the route the server registers.
    Html main = Html::Fill(
        "<p class=\"back\"><a href=\"/children\">\u2190 All children</a></p>"
        "<div class=\"page-head\"><span class=\"avatar big\" "
        "aria-hidden=\"true\">{}</span><h1>{}</h1></div>{}"
        "<section id=\"progress\" data-live=\"/live{}\" data-stamp=\"{}\" data-interval=\"{}\">{}</section>"
        "<p class=\"actions\"><a class=\"button secondary\" href=\"{}\" download>Download progress "
        "(CSV)</a></p>"
        "<section class=\"card\"><h2>Nickname</h2>{}"
        "<form method=\"post\" action=\"{}\" class=\"inline\">{}"
        "<label>Nickname the app shows<input type=\"text\" name=\"nickname\" maxlength=\"{}\" "
        "autocomplete=\"off\" "
        "value=\"{}\"></label><button type=\"submit\">Save nickname</button></form><hr>"
        "<h2>Remove</h2><p class=\"hint\">Removing {} also deletes the progress the app recorded.</p>"
        "<p><a class=\"button danger\" href=\"{}\">Remove {}\u2026</a></p></section>",
        {Initial(name), Html::Text(name), renameFailed ? Html() : Shown(message),
         ChildUrl(s.child, "/progress"), Html::Text(Stamp(live)), Html::Number(ctx.pollSeconds), live,
         ChildUrl(s.child, "/progress.csv"), renameFailed ? Shown(message) : Html(),
         ChildUrl(s.child, "/rename"), Hidden(ctx), Html::Number(FamilyRecords::kMaxNicknameLength),
         Html::Text(renameFailed ? typedNickname : s.child.nickname), Html::Text(name),
         ChildUrl(s.child, "/remove"), Html::Text(name)});
    return Layout(ctx, name, main);
}

// Opening this page changes nothing. The removal happens when its form is posted to the same
// address, and the second button is a plain link back to the child.
Html Pages::ConfirmRemove(const PageContext& ctx, const ChildRecord& child) {
    const std::string name = Name(child);
    Html main = Html::Fill(
        "<section class=\"card narrow\"><h1>Remove {}?</h1>"
        "<p>{} will no longer be in the app's list of children, and everything the app recorded for {} is "
        "deleted. This cannot be undone.</p>"
        "<form method=\"post\" action=\"{}\" class=\"buttons\">{}"
        "<button class=\"danger\" type=\"submit\">Yes, remove {}</button>"
        "<a class=\"button secondary\" href=\"{}\">Keep {}</a></form></section>",
        {Html::Text(name), Html::Text(name), Html::Text(name), ChildUrl(child, "/remove"), Hidden(ctx),
         Html::Text(name), ChildUrl(child), Html::Text(name)});
    return Layout(ctx, "Remove " + name, main);
}

// The server also calls this with an empty context, when a request fails before or outside a
// visit; the page then has no sign-out block. It has no form of its own, so it needs no token
// there.
Html Pages::Problem(const PageContext& ctx, const std::string& title, const std::string& text) {
    Html main = Html::Fill(
        "<section class=\"card narrow\"><h1>{}</h1><p>{}</p><p><a class=\"button secondary\" href=\"/\">Back "
        "to "
        "the portal</a></p></section>",
        {Html::Text(title), Html::Text(text)});
    return Layout(ctx, title, main);
}

}  // namespace arbook::portal
