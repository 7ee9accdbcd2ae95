/*
 * Holds the portal's stylesheet, script and icon as raw string literals and returns views of them.
 * Literals last as long as the program, so a view never dangles and nobody has to free it;
 * PortalServer copies the text into each response under /static/. The texts depend on the markup
 * that Pages draws: the stylesheet on its class names, the script on the data attributes of a live
 * region. A name changed in one place must be changed in the other, and no compiler check will
 * tell.
 */
#include "portal/PortalAssets.h"

namespace arbook::portal {

// The server's content policy allows styles from the portal's own address only, so a style
// attribute written into a page would be ignored by the browser. Looks therefore belong here,
// including the fill colours of the meter and the chart, which are set through their classes. The
// server lets browsers keep the sheet for an hour, so a change can take that long to reach a
// returning visitor.
std::string_view PortalAssets::Css() {
    // The colours are variables at the top, and the rules below mostly refer to them. In an app
    // line the name and the meter share the first column while the percentage spans both rows of
    // the second. Below 560 pixels each table row becomes a grid in which the third cell, the list
    // of steps, takes a full line of its own, and its heading is hidden. The literal ends at the
    // first closing parenthesis followed by the delimiter, so the sheet must not contain that
    // sequence.
    return R"css(:root {
  --ink: #23303f;
  --soft: #5b6878;
  --paper: #f5f3ee;
  --card: #ffffff;
  --line: #e3dfd6;
  --accent: #2f7d6b;
  --accent-ink: #ffffff;
  --accent-soft: #dcefe9;
  --bar: #f0b44c;
  --danger: #b23b3b;
  --danger-soft: #f8e3e1;
  --focus: #1d5fbf;
  --radius: 14px;
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; }
body {
  margin: 0;
  font-family: "Nunito", "Quicksand", "Andika", system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", sans-serif;
  font-size: 17px;
  line-height: 1.5;
  color: var(--ink);
  background: var(--paper);
}
a { color: var(--accent); }
a:focus-visible, button:focus-visible, input:focus-visible { outline: 3px solid var(--focus); outline-offset: 2px; }
.top {
  display: flex; align-items: center; justify-content: space-between; gap: 12px; flex-wrap: wrap;
  padding: 14px 20px; background: var(--card); border-bottom: 1px solid var(--line);
}
.brand { display: flex; align-items: center; gap: 10px; text-decoration: none; color: var(--ink); }
.brand svg { width: 34px; height: 34px; }
.brand .name { font-weight: 800; font-size: 20px; letter-spacing: 0.2px; }
.brand .sub { color: var(--soft); font-size: 15px; }
.who { display: flex; align-items: center; gap: 12px; color: var(--soft); font-size: 15px; }
.who form { margin: 0; }
main { max-width: 880px; margin: 0 auto; padding: 24px 16px 48px; }
h1 { font-size: 28px; line-height: 1.2; margin: 0 0 6px; }
h2 { font-size: 20px; margin: 0 0 8px; }
.lead { color: var(--soft); margin: 0 0 18px; }
.hint { color: var(--soft); font-size: 15px; margin: 6px 0 0; }
.card {
  background: var(--card); border: 1px solid var(--line); border-radius: var(--radius);
  padding: 20px; margin: 0 0 18px; box-shadow: 0 1px 2px rgba(35, 48, 63, 0.05);
}
.narrow { max-width: 460px; margin-left: auto; margin-right: auto; }
.page-head { display: flex; align-items: center; gap: 14px; margin: 4px 0 18px; }
.back { margin: 0 0 8px; font-size: 15px; }
.stack { display: flex; flex-direction: column; gap: 14px; }
label { display: flex; flex-direction: column; gap: 6px; font-weight: 700; font-size: 15px; }
input[type=text], input[type=password] {
  font: inherit; font-weight: 400; padding: 11px 12px; border: 1px solid #c9c3b6; border-radius: 10px;
  background: #fffdf9; color: var(--ink); width: 100%;
}
.inline { display: flex; gap: 10px; flex-wrap: wrap; align-items: flex-end; }
.inline label { flex: 1 1 220px; }
button, .button {
  font: inherit; font-weight: 700; border: 0; border-radius: 10px; padding: 11px 18px; cursor: pointer;
  background: var(--accent); color: var(--accent-ink); text-decoration: none; display: inline-block; text-align: center;
}
button.secondary, .button.secondary { background: var(--accent-soft); color: var(--accent); }
button.danger, .button.danger { background: var(--danger); color: #fff; }
button.link { background: none; color: var(--accent); padding: 0; font-weight: 700; text-decoration: underline; }
.buttons { display: flex; gap: 10px; flex-wrap: wrap; margin-top: 16px; }
.message { border-radius: 10px; padding: 10px 14px; margin: 0 0 14px; }
.message.error { background: var(--danger-soft); color: #7d2222; }
.message.notice { background: var(--accent-soft); color: #1f5a4c; }
.message.warn { background: #fdf1d8; color: #6d4c0c; }
.switch { text-align: center; margin: 16px 0 0; color: var(--soft); }
.children { list-style: none; margin: 0 0 18px; padding: 0; display: grid; gap: 14px;
  grid-template-columns: repeat(auto-fill, minmax(260px, 1fr)); }
.child-card {
  display: flex; flex-direction: column; gap: 10px; height: 100%; text-decoration: none; color: var(--ink);
  background: var(--card); border: 1px solid var(--line); border-radius: var(--radius); padding: 18px;
}
.child-card:hover { border-color: var(--accent); }
.child-top { display: flex; align-items: center; gap: 12px; }
.child-name { font-weight: 800; font-size: 20px; overflow-wrap: anywhere; }
.avatar {
  flex: none; width: 44px; height: 44px; border-radius: 50%; background: var(--accent-soft); color: var(--accent);
  display: flex; align-items: center; justify-content: center; font-weight: 800; font-size: 20px;
}
.avatar.big { width: 56px; height: 56px; font-size: 26px; }
.app-line { display: grid; grid-template-columns: minmax(0, 1fr) auto; gap: 2px 10px; align-items: center; font-size: 15px; }
.app-name { overflow-wrap: anywhere; color: var(--soft); }
.app-line .meter { grid-column: 1; width: 100%; height: 10px; }
.app-line .pct { grid-column: 2; grid-row: 1 / span 2; font-size: 20px; color: var(--accent); }
.meter .track, .chart .track { fill: #ece7dc; }
.meter .fill, .chart .bar { fill: var(--bar); }
.chart .bar.overall { fill: var(--accent); }
.pct { text-align: right; font-weight: 700; }
.none { color: var(--soft); font-size: 15px; }
.app-head { display: flex; justify-content: space-between; align-items: baseline; gap: 12px; flex-wrap: wrap; }
.overall { margin: 0; color: var(--soft); }
.overall .big { font-size: 30px; font-weight: 800; color: var(--accent); }
.chart { display: block; margin: 12px 0 6px; overflow: visible; }
.chart text { font-family: inherit; font-size: 15px; fill: var(--ink); }
.chart .value { font-weight: 700; }
table.experiments { width: 100%; border-collapse: collapse; font-size: 15px; margin-top: 8px; }
.experiments th, .experiments td { text-align: left; padding: 8px 6px; border-top: 1px solid var(--line); vertical-align: top; }
.experiments th { color: var(--soft); font-weight: 700; border-top: 0; }
.experiments td.num { white-space: nowrap; font-weight: 700; }
.steps { list-style: none; margin: 0; padding: 0; display: flex; flex-wrap: wrap; gap: 6px; }
.steps li { background: var(--accent-soft); color: #1f5a4c; border-radius: 999px; padding: 1px 10px; overflow-wrap: anywhere; }
.empty p { margin: 0; }
.actions { margin: 0 0 18px; }
hr { border: 0; border-top: 1px solid var(--line); margin: 20px 0; }
footer { max-width: 880px; margin: 0 auto; padding: 0 16px 32px; color: var(--soft); font-size: 14px; }
@media (max-width: 560px) {
  body { font-size: 16px; }
  main { padding: 16px 12px 40px; }
  h1 { font-size: 24px; }
  .card { padding: 16px; }
  .brand .sub { display: none; }
  .experiments th:nth-child(3) { display: none; }
  .experiments tr { display: grid; grid-template-columns: 1fr auto; }
  .experiments td:nth-child(3) { grid-column: 1 / -1; border-top: 0; padding-top: 0; }
}
)css";
}

// The script takes its address, first stamp and interval from the region's attributes, since the
// content policy does not run inline scripts; on a page without a region it stops at once. An
// interval below one second is raised to one. The busy flag keeps a slow answer from overlapping
// the next poll, and the last step clears it after success and failure alike. A 401 reloads the
// page, which then leads to the sign-in form; other failures leave the region as it is until the
// next poll.
std::string_view PortalAssets::Script() {
    // With "no-cache" the browser asks the server again each time but may send the tag of its
    // stored copy. A 304 is then handled by the browser, which gives the script the stored answer
    // with status 200, so the script has to compare the stamps itself to see that nothing changed.
    // Becoming visible polls at once instead of waiting for the interval.
    return R"js(// Keeps the page's live region in step with the records: while the page is in view it asks
// the portal for the region every few seconds and swaps it in when its stamp has changed.
(function () {
  "use strict";
  var region = document.querySelector("[data-live]");
  if (!region || !window.fetch) return;
  var url = region.getAttribute("data-live");
  var stamp = region.getAttribute("data-stamp");
  var seconds = Math.max(1, parseInt(region.getAttribute("data-interval") || "5", 10));
  var busy = false;
  function poll() {
    if (busy || document.hidden) return;
    busy = true;
    fetch(url, { credentials: "same-origin", cache: "no-cache", headers: { "Accept": "text/html" } })
      .then(function (r) {
        if (r.status === 401) { window.location.reload(); return null; }
        if (!r.ok || r.headers.get("ETag") === stamp) return null;
        stamp = r.headers.get("ETag");
        return r.text();
      })
      .then(function (html) {
        if (html !== null) {
          region.innerHTML = html;
          region.setAttribute("data-stamp", stamp);
        }
      })
      .catch(function () {})
      .then(function () { busy = false; });
  }
  window.setInterval(poll, seconds * 1000);
  document.addEventListener("visibilitychange", poll);
})();
)js";
}

// Used for the brand in the page header and as the browser's tab icon; /favicon.ico redirects to
// it. Browsers may keep it for a day.
std::string_view PortalAssets::Icon() {
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><rect width="64" height="64" rx="16" fill="#2f7d6b"/><path d="M12 20c7-3 14-3 20 2v26c-6-5-13-5-20-2z" fill="#fdf6e8"/><path d="M52 20c-7-3-14-3-20 2v26c6-5 13-5 20-2z" fill="#f0b44c"/><circle cx="44" cy="14" r="4" fill="#fdf6e8"/></svg>
)svg";
}

}  // namespace arbook::portal
