/*
 * Builds the whole table in one string. Write goes through the apps and their experiments, passes
 * every text value through Cell before joining with commas, and ends each line with CR LF. App
 * percentages come from ProgressChart::Overall, so the table and the chart show the same figure.
 */
#include "portal/ProgressCsv.h"

#include <algorithm>

#include "portal/ProgressChart.h"

namespace arbook::portal {

std::string ProgressCsv::Cell(const std::string& text) {
    std::string t = text;
    if (!t.empty() &&
        (t[0] == '=' || t[0] == '+' || t[0] == '-' || t[0] == '@' || t[0] == '\t' || t[0] == '\r'))
        t = "'" + t;
    // Tested after the apostrophe is added, so that it lands inside the quotes: -a,b becomes
    // "'-a,b".
    if (t.find_first_of(",\"\r\n") == std::string::npos) return t;
    std::string q = "\"";
    for (char c : t) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

std::string ProgressCsv::Write(const std::string& nickname, const ChildProgress& progress) {
    std::string out = "Child,App,Experiment,Percent done,Steps seen,Step names\r\n";
    auto row = [&](const std::string& app, const std::string& experiment, int percent, size_t steps,
                   const std::string& names) {
        out += Cell(nickname) + "," + Cell(app) + "," + Cell(experiment) + "," + std::to_string(percent) +
               "," + std::to_string(steps) + "," + Cell(names) + "\r\n";
    };
    for (const AppRecord& app : progress.apps) {
        if (!app.detail) {
            row(app.app, "All experiments", ProgressChart::Overall(app), 0, "");
            continue;
        }
        // A negative count is raised to 0 before the cast, which would otherwise wrap it to a huge
        // size_t.
        row(app.app, "All experiments", ProgressChart::Overall(app),
            static_cast<size_t>(std::max(app.detail->CurrentTotalCount, 0)), "");
        for (const auto& [name, e] : app.detail->Experiments) {
            std::string names;
            for (const auto& step : e.ExperimentViewedList) names += (names.empty() ? "" : "; ") + step;
            row(app.app, name, e.TotalExperiments, e.ExperimentViewedList.size(), names);
        }
    }
    return out;
}

std::string ProgressCsv::FileName(const std::string& nickname) {
    std::string safe;
    // Each run of other characters becomes one '-', and none is kept at the start or end: "Ana
    // B." gives progress-Ana-B.csv. A nickname with no usable character gives progress.csv.
    for (unsigned char c : nickname) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        if (ok)
            safe += static_cast<char>(c);
        else if (!safe.empty() && safe.back() != '-')
            safe += '-';
    }
    while (!safe.empty() && safe.back() == '-') safe.pop_back();
    return "progress" + (safe.empty() ? std::string() : "-" + safe) + ".csv";
}

}  // namespace arbook::portal
