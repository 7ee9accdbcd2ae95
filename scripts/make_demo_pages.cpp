// Draws the demo book's printed pages 1 to 4 as a children's book draws them: a titled banner, a
// page number, and an outlined picture of the page's place (the dinosaurs' valley, the volcano,
// the rocket's night sky, the garden) full of small things to find, whose many outlined corners
// are also what the tracker recognises each page by. Deterministic (fixed seeds).
//   make_demo_pages OUTPUT_DIR

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace {

// Paints four book pages with cairo and saves each as a PNG. Shapes are laid back to front, so
// order decides what hides what: a sky gradient first, then distant things, hills, ground clutter
// and foreground objects, and last the border, title and page number. A Pen carries the drawing
// context and a seeded random generator through the page functions, and most shapes are a path
// handed to its fill-and-outline step. Since the random numbers come from one stream per page,
// adding, removing or reordering a draw moves everything drawn after it on that page, but leaves
// the other pages as they were.
constexpr int kW = 480, kH = 680;  // 20 x 28.3 cm at 24 px a centimetre
constexpr double kPi = 3.14159265358979;

struct Rgb {
    double r, g, b;
};

// Borrows the cairo context, which must outlive the drawing, and owns the random engine. Colour,
// line width, cap and current path live in the context, so they carry over from one shape to the
// next until something sets them again.
class Pen {
public:
    Pen(cairo_t* cr, unsigned seed) : cr_(cr), rng_(seed) {}
    double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    int I(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
    Rgb Bright() {
        static const Rgb kBright[] = {{0.95, 0.3, 0.3},  {0.98, 0.6, 0.15}, {0.98, 0.85, 0.2},
                                      {0.35, 0.75, 0.3}, {0.25, 0.6, 0.95}, {0.6, 0.4, 0.85},
                                      {0.95, 0.45, 0.7}, {0.2, 0.8, 0.8}};
        // The bounds are the first and last index of the table, both reachable, so they must
        // change with the number of colours.
        return kBright[I(0, 7)];
    }
    // Fills the current path and outlines it in ink, as a drawn picture is.
    void FillInk(Rgb c, double line = 2.2) {
        cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        // Keeps the path for the outline; a plain fill would clear it and leave nothing to stroke.
        // The stroke at the end does clear it, so the next shape starts from an empty path.
        cairo_fill_preserve(cr_);
        cairo_set_source_rgb(cr_, 0.12, 0.1, 0.15);
        cairo_set_line_width(cr_, line);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        // The line is centred on the path, so half its width falls outside the shape. Its width is
        // measured in the transformation in force here, which is why callers that squash a shape
        // restore the context before they call FillInk.
        cairo_stroke(cr_);
    }
    void Circle(double x, double y, double r, Rgb c, double line = 2.2) {
        // Without a fresh path, cairo_arc would draw a line from any current point to the start of
        // the circle.
        cairo_new_path(cr_);
        cairo_arc(cr_, x, y, r, 0, 2 * kPi);
        FillInk(c, line);
    }
    void Star(double x, double y, double r, int points, Rgb c, double line = 1.6) {
        cairo_new_path(cr_);
        for (int i = 0; i < 2 * points; ++i) {
            // Vertices alternate between the full radius and 0.45 of it, starting straight up
            // because y runs down. With points = 5 there are ten, 36 degrees apart: the first at
            // -90 degrees and r, the next at -54 degrees and 0.45 r.
            const double a = -kPi / 2 + i * kPi / points, rr = i % 2 ? r * 0.45 : r;
            cairo_line_to(cr_, x + rr * std::cos(a), y + rr * std::sin(a));
        }
        cairo_close_path(cr_);
        FillInk(c, line);
    }
    void Flower(double x, double y, double r) {
        // Picked once, so all petals of a flower match.
        const Rgb petal = Bright();
        const int n = I(5, 7);
        cairo_set_source_rgb(cr_, 0.2, 0.55, 0.2);
        cairo_set_line_width(cr_, 2);
        // The stem goes first so that the petals and the centre cover its upper end.
        cairo_move_to(cr_, x, y);
        cairo_line_to(cr_, x + U(-3, 3), y + r * 2.5);
        cairo_stroke(cr_);
        for (int i = 0; i < n; ++i) {
            const double a = i * 2 * kPi / n;
            // Petals overlap even at the widest spacing: with n = 5 neighbouring centres are about
            // 0.94 r apart and each petal is 1.1 r across. They reach in to 0.25 r from the
            // middle, and the centre disc of 0.45 r covers the hole that leaves.
            Circle(x + r * 0.8 * std::cos(a), y + r * 0.8 * std::sin(a), r * 0.55, petal, 1.4);
        }
        Circle(x, y, r * 0.45, {0.98, 0.85, 0.2}, 1.4);
    }
    void Tuft(double x, double y, double h) {
        cairo_set_source_rgb(cr_, 0.15, 0.45, 0.15);
        cairo_set_line_width(cr_, 1.8);
        // FillInk does not reset the cap, so flower stems drawn after a tuft on the same page get
        // round ends too.
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        for (int i = -2; i <= 2; ++i) {
            // Five blades fan out: feet are 2 px apart and tips about 4 px, so the outer blades
            // run from x - 4 to about x - 8 and from x + 4 to about x + 8. They form one path with
            // a single stroke.
            cairo_move_to(cr_, x + i * 2, y);
            cairo_line_to(cr_, x + i * 4 + U(-2, 2), y - h * U(0.6, 1));
        }
        cairo_stroke(cr_);
    }
    void Pebble(double x, double y, double r) {
        cairo_new_path(cr_);
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        cairo_scale(cr_, 1, U(0.5, 0.8));
        cairo_arc(cr_, 0, 0, r, 0, 2 * kPi);
        // Path points are transformed as they are added, and restoring does not touch the path.
        // The ellipse therefore stays flattened while the ink line keeps an even width all round.
        cairo_restore(cr_);
        const double g = U(0.55, 0.8);
        FillInk({g, g * 0.95, g * 0.88}, 1.4);
    }
    // A bush or a rock of its own shape: no two alike, so a page does not repeat itself.
    void Blob(double x, double y, double r, Rgb c) {
        cairo_new_path(cr_);
        const int n = I(5, 9);
        for (int i = 0; i < n; ++i) {
            // The jitter keeps the corners in order round the centre, so the outline cannot cross
            // itself: with n = 9 they are 0.698 rad apart, and two neighbours can close in by at
            // most 0.6. Corners may lie up to 1.15 r out, so a blob can be wider than r suggests.
            const double a = i * 2 * kPi / n + U(-0.3, 0.3), rr = r * U(0.55, 1.15);
            cairo_line_to(cr_, x + rr * std::cos(a), y + rr * std::sin(a) * 0.8);
        }
        cairo_close_path(cr_);
        FillInk(c, 2);
    }
    void Cloud(double x, double y, double s) {
        cairo_new_path(cr_);
        // Angles grow clockwise on screen, and cairo joins each arc to the next with a straight
        // line. The three arcs make the left side, the top and the right side, ending at about (x
        // + 40 s, y + 8 s); closing the path draws the underside back to (x, y + 14 s).
        cairo_arc(cr_, x, y, 14 * s, kPi * 0.5, kPi * 1.5);
        cairo_arc(cr_, x + 16 * s, y - 10 * s, 16 * s, kPi, 2 * kPi);
        cairo_arc(cr_, x + 36 * s, y - 4 * s, 13 * s, kPi * 1.2, kPi * 2.4);
        cairo_close_path(cr_);
        FillInk({1, 1, 1}, 1.8);
    }
    // The point given is the foot of the trunk. At s = 1 the trunk is 40 high and the crown,
    // centred at 52 with radius 22, comes down to 30, hiding the trunk's top.
    void Tree(double x, double y, double s) {
        cairo_new_path(cr_);
        cairo_rectangle(cr_, x - 5 * s, y - 40 * s, 10 * s, 40 * s);
        FillInk({0.55, 0.35, 0.2});
        Circle(x, y - 52 * s, 22 * s, {0.25 + U(0, 0.15), 0.65, 0.25});
        // The offsets keep the fruit inside the crown: the farthest centre is about 18.4 s away,
        // and with its radius of 3.5 s that makes 21.9 s against the crown's 22 s.
        for (int i = 0; i < 4; ++i)
            Circle(x + U(-14, 14) * s, y - 52 * s + U(-12, 12) * s, 3.5 * s, {0.9, 0.2, 0.2}, 1);
    }
    void Palm(double x, double y, double s) {
        cairo_new_path(cr_);
        // The foot is at (x, y) and the trunk leans right as it rises, so its top is centred on x
        // + 13 s, y - 70 s, the point from which the fronds grow.
        cairo_move_to(cr_, x - 4 * s, y);
        cairo_curve_to(cr_, x - 2 * s, y - 30 * s, x + 8 * s, y - 50 * s, x + 10 * s, y - 70 * s);
        cairo_line_to(cr_, x + 16 * s, y - 70 * s);
        cairo_curve_to(cr_, x + 14 * s, y - 50 * s, x + 6 * s, y - 30 * s, x + 6 * s, y);
        cairo_close_path(cr_);
        FillInk({0.6, 0.4, 0.2});
        for (int i = 0; i < 5; ++i) {
            // Gives -18, -54, -90, -126 and -162 degrees, an even fan over the upper half.
            const double a = -kPi * (0.1 + i * 0.2);
            cairo_new_path(cr_);
            cairo_move_to(cr_, x + 13 * s, y - 70 * s);
            // One curve runs out to the tip and the next runs back to the crown. The tip is
            // lowered by 18 s so the frond droops: for the first one at s = 1 it ends about 5.6 px
            // below the crown's centre.
            cairo_curve_to(cr_, x + 13 * s + 20 * s * std::cos(a - 0.3),
                           y - 70 * s + 20 * s * std::sin(a - 0.3), x + 13 * s + 36 * s * std::cos(a),
                           y - 70 * s + 36 * s * std::sin(a) + 10 * s, x + 13 * s + 40 * s * std::cos(a),
                           y - 70 * s + 40 * s * std::sin(a) + 18 * s);
            cairo_curve_to(cr_, x + 13 * s + 30 * s * std::cos(a), y - 70 * s + 30 * s * std::sin(a) + 2 * s,
                           x + 13 * s + 14 * s * std::cos(a + 0.3), y - 70 * s + 14 * s * std::sin(a + 0.3),
                           x + 13 * s, y - 70 * s);
            FillInk({0.2, 0.6, 0.25}, 1.6);
        }
    }
    cairo_t* cr() { return cr_; }

private:
    cairo_t* cr_;
    std::mt19937 rng_;
};

// Paints the whole page, so it has to come before anything else. Below `until` the gradient simply
// continues in the bottom colour.
void Sky(cairo_t* cr, Rgb top, Rgb bottom, double until) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, until);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this gives up just the one made here.
    cairo_pattern_destroy(g);
}

// The shape is filled down past the bottom of the page and so covers whatever was drawn lower than
// its ridge; farther hills must be drawn first. The two waves together move the ridge by at most
// 1.4 times the amplitude: y = 300 with 18 stays between about 275 and 325.
void Hill(Pen& p, double y, double amplitude, Rgb c, double phase) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    // Starting and ending 10 px beyond the page keeps the outline's sides and bottom out of the
    // picture.
    cairo_move_to(cr, -10, kH + 10);
    for (int x = -10; x <= kW + 10; x += 10)
        cairo_line_to(
            cr, x,
            y + amplitude * std::sin(x / 70.0 + phase) + amplitude * 0.4 * std::sin(x / 23.0 + phase * 2));
    cairo_line_to(cr, kW + 10, kH + 10);
    cairo_close_path(cr);
    p.FillInk(c, 2.4);
}

// Things in the sky, each its own size, turn and colour: balloons, kites and birds.
void SkyThings(Pen& p, double top, double bottom, int count) {
    cairo_t* cr = p.cr();
    for (int i = 0; i < count; ++i) {
        const double x = p.U(20, kW - 20), y = p.U(top, bottom), k = p.U(0.6, 1.4);
        // The kinds take turns, so count fixes the mix: 14 gives five balloons, five kites and
        // four birds.
        switch (i % 3) {
            case 0:
                cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
                cairo_set_line_width(cr, 1.2);
                cairo_move_to(cr, x, y + 12 * k);
                cairo_curve_to(cr, x + 6, y + 22 * k, x - 6, y + 30 * k, x + p.U(-4, 4), y + 40 * k);
                cairo_stroke(cr);
                p.Circle(x, y, 11 * k, p.Bright(), 1.6);
                break;
            case 1: {
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_rotate(cr, p.U(-0.6, 0.6));
                cairo_new_path(cr);
                cairo_move_to(cr, 0, -16 * k);
                cairo_line_to(cr, 11 * k, 0);
                cairo_line_to(cr, 0, 20 * k);
                cairo_line_to(cr, -11 * k, 0);
                cairo_close_path(cr);
                // Inked while still turned: a rotation, unlike a squash, leaves the line width
                // even.
                p.FillInk(p.Bright(), 1.6);
                cairo_restore(cr);
                break;
            }
            default:
                cairo_set_source_rgb(cr, 0.15, 0.12, 0.2);
                cairo_set_line_width(cr, 2);
                cairo_move_to(cr, x - 10 * k, y);
                cairo_curve_to(cr, x - 6 * k, y - 7 * k, x - 2 * k, y - 5 * k, x, y + p.U(-1, 2));
                cairo_curve_to(cr, x + 3 * k, y - 6 * k, x + 7 * k, y - 8 * k, x + 11 * k, y - 1);
                cairo_stroke(cr);
        }
    }
}

// Small things all over the ground: what a child looks for, and what the tracker finds.
void Meadow(Pen& p, double top, int flowers, int tufts, int pebbles) {
    // The order is tufts, pebbles, bushes, then flowers, so no later clutter from this function
    // hides a flower. The arguments come in another order: flowers, tufts, pebbles. Half as many
    // bushes as flowers are drawn, rounded down, and a count of 0 skips that kind.
    for (int i = 0; i < tufts; ++i) p.Tuft(p.U(10, kW - 10), p.U(top, kH - 50), p.U(8, 16));
    for (int i = 0; i < pebbles; ++i)
        p.Blob(p.U(10, kW - 10), p.U(top, kH - 50), p.U(5, 14),
               {p.U(0.5, 0.8), p.U(0.5, 0.75), p.U(0.45, 0.7)});
    for (int i = 0; i < flowers / 2; ++i)
        p.Blob(p.U(15, kW - 15), p.U(top, kH - 60), p.U(14, 26),
               {p.U(0.15, 0.35), p.U(0.5, 0.75), p.U(0.15, 0.35)});
    for (int i = 0; i < flowers; ++i) p.Flower(p.U(15, kW - 15), p.U(top, kH - 70), p.U(4, 11));
}

// Must follow the picture, since it paints over it. It takes no random numbers, so changes here do
// not disturb the art.
void Frame(Pen& p, const char* title, int number, Rgb banner) {
    cairo_t* cr = p.cr();
    // A dotted border, as a picture book's page is framed.
    cairo_set_source_rgb(cr, 0.12, 0.1, 0.15);
    cairo_set_line_width(cr, 6);
    cairo_rectangle(cr, 3, 3, kW - 6, kH - 6);
    cairo_stroke(cr);

    // The title on its banner.
    cairo_new_path(cr);
    const double x = 18, y = 14, w = kW - 36, h = 52, r = 14;
    // The arcs go clockwise from the top right corner; cairo adds the straight sides between them
    // and closing the path adds the top edge.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
    p.FillInk(banner, 3);
    cairo_select_font_face(cr, "Andika", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 32);
    cairo_text_extents_t e;
    cairo_text_extents(cr, title, &e);
    // Centres the ink rather than the text's origin, which is what taking off the bearing is for:
    // a title 200 wide with a bearing of 2 starts at 138, so its ink runs from 140 to 340.
    cairo_move_to(cr, kW / 2.0 - e.width / 2 - e.x_bearing, y + h / 2 + e.height / 2 - 2);
    // Adds the letters as a path, so that FillInk can outline them like the other shapes.
    cairo_text_path(cr, title);
    p.FillInk({1, 1, 1}, 1.5);
    // The page number in a circle in the lower corner.
    p.Circle(kW - 40, kH - 42, 20, {1, 1, 1}, 2.5);
    const std::string n = std::to_string(number);
    // Set before measuring, as the extents depend on the current size.
    cairo_set_font_size(cr, 24);
    cairo_text_extents(cr, n.c_str(), &e);
    cairo_move_to(cr, kW - 40 - e.width / 2 - e.x_bearing, kH - 42 + e.height / 2);
    cairo_set_source_rgb(cr, 0.12, 0.1, 0.15);
    cairo_show_text(cr, n.c_str());
}

void Valley(Pen& p) {
    Sky(p.cr(), {0.55, 0.8, 0.98}, {0.85, 0.95, 1}, 330);
    p.Circle(400, 110, 30, {0.99, 0.85, 0.25}, 2.5);
    for (int i = 0; i < 3; ++i) p.Cloud(p.U(30, 380), p.U(90, 170), p.U(0.8, 1.2));
    SkyThings(p, 80, 260, 14);
    Hill(p, 300, 18, {0.55, 0.8, 0.4}, 1.0);
    for (int i = 0; i < 3; ++i) p.Palm(p.U(20, 440), p.U(300, 330), p.U(0.8, 1.1));
    Hill(p, 360, 12, {0.45, 0.75, 0.35}, 2.5);
    Meadow(p, 380, 8, 0, 34);
    // Eggs in a nest.
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 120, 560);
    cairo_scale(cr, 1, 0.45);
    cairo_arc(cr, 0, 0, 40, 0, 2 * kPi);
    cairo_restore(cr);
    p.FillInk({0.7, 0.5, 0.25});
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        cairo_save(cr);
        // The eggs are 18 wide and 20 apart, so their outlines just meet, and their lower ends
        // reach y = 560, the middle of the nest.
        cairo_translate(cr, 100 + i * 20, 548);
        cairo_scale(cr, 0.75, 1);
        cairo_arc(cr, 0, 0, 12, 0, 2 * kPi);
        cairo_restore(cr);
        p.FillInk({0.95, 0.95, 0.85});
    }
    // Footprints across the valley.
    for (int i = 0; i < 4; ++i)
        p.Star(330 + i * 26 - (i % 2) * 8, 620 - i * 44, p.U(7, 12), 3, {0.45, 0.35, 0.25}, 1.4);
    // Things to spot: a kite and a bird in the sky, a rock by the nest.
    p.Star(200, 120, 16, 4, {0.95, 0.3, 0.3}, 2);
    p.Blob(300, 200, 12, {0.3, 0.3, 0.35});
    p.Blob(190, 590, 30, {0.6, 0.6, 0.62});
}

void Volcano(Pen& p) {
    Sky(p.cr(), {0.98, 0.7, 0.45}, {1, 0.9, 0.75}, 330);
    cairo_t* cr = p.cr();
    // Smoke is drawn before the mountain, which hides the parts that hang below the crater's rim
    // at y = 190.
    for (int i = 0; i < 4; ++i) p.Circle(p.U(150, 330), p.U(90, 170), p.U(16, 30), {0.6, 0.58, 0.62}, 2);
    SkyThings(p, 80, 330, 10);
    cairo_new_path(cr);
    cairo_move_to(cr, 40, 430);
    cairo_line_to(cr, 200, 190);
    cairo_line_to(cr, 280, 190);
    cairo_line_to(cr, 440, 430);
    cairo_close_path(cr);
    p.FillInk({0.55, 0.38, 0.3}, 3);
    // Lava running down.
    for (double x : {215.0, 240.0, 262.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, x - 8, 192);
        // The streams start just under the rim and stay within its 200 to 280 span; the random
        // shifts affect their lower ends.
        cairo_curve_to(cr, x - 20, 260, x + 10, 300, x - 14 + p.U(-20, 20), 380);
        cairo_line_to(cr, x + 2 + p.U(-10, 10), 385);
        cairo_curve_to(cr, x + 18, 300, x - 4, 260, x + 8, 192);
        cairo_close_path(cr);
        p.FillInk({0.98, 0.4, 0.1}, 1.8);
    }
    for (int i = 0; i < 14; ++i) p.Star(p.U(180, 300), p.U(150, 200), p.U(5, 9), 4, {0.98, 0.7, 0.1}, 1.2);
    Hill(p, 420, 14, {0.45, 0.7, 0.35}, 0.4);
    Meadow(p, 440, 10, 8, 30);
    for (int i = 0; i < 3; ++i) p.Tree(p.U(30, 450), p.U(470, 520), p.U(0.7, 1.0));
}

void NightSky(Pen& p) {
    Sky(p.cr(), {0.06, 0.07, 0.25}, {0.2, 0.15, 0.45}, kH);
    cairo_t* cr = p.cr();
    for (int i = 0; i < 90; ++i) p.Star(p.U(10, kW - 10), p.U(70, 520), p.U(3, 8), 5, {1, 0.95, 0.6}, 1);
    p.Circle(90, 150, 34, {0.95, 0.92, 0.8}, 2.5);
    // Crater centres stay on the moon: the farthest is about 28 px from its centre, and its radius
    // is 34.
    for (int i = 0; i < 5; ++i) p.Circle(70 + p.U(0, 40), 130 + p.U(0, 40), p.U(3, 7), {0.8, 0.78, 0.7}, 1);
    // A ringed planet.
    p.Circle(370, 220, 36, {0.95, 0.6, 0.3}, 2.5);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 370, 220);
    cairo_scale(cr, 1, 0.3);
    cairo_arc(cr, 0, 0, 62, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0.98, 0.85, 0.4);
    cairo_set_line_width(cr, 5);
    // Stroked without a fill, so the planet stays visible inside the ring. The squash was undone
    // beforehand to keep the band 5 px wide all round.
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i) p.Circle(p.U(20, 460), p.U(280, 480), p.U(6, 16), p.Bright(), 1.8);
    // The launch pad on a hill, with its tower.
    Hill(p, 560, 10, {0.3, 0.35, 0.45}, 0.9);
    cairo_new_path(cr);
    cairo_rectangle(cr, 170, 540, 140, 24);
    p.FillInk({0.7, 0.7, 0.75});
    for (int i = 0; i < 6; ++i) {
        cairo_new_path(cr);
        // Six stacked squares make a tower from y = 420 to 552, standing 10 px right of the pad.
        cairo_rectangle(cr, 320, 420 + i * 22, 22, 22);
        p.FillInk({0.85, 0.3, 0.25}, 1.8);
    }
    for (int i = 0; i < 30; ++i) p.Pebble(p.U(10, kW - 10), p.U(590, kH - 40), p.U(3, 7));
}

void Garden(Pen& p) {
    Sky(p.cr(), {0.6, 0.85, 1}, {0.9, 0.97, 1}, 260);
    p.Circle(70, 110, 28, {0.99, 0.85, 0.25}, 2.5);
    for (int i = 0; i < 3; ++i) p.Cloud(p.U(140, 400), p.U(90, 160), p.U(0.7, 1.1));
    SkyThings(p, 80, 230, 10);
    Hill(p, 250, 10, {0.5, 0.8, 0.4}, 2.0);
    cairo_t* cr = p.cr();
    // A hedge along the back of the garden, and a watering can.
    for (int i = 0; i < 9; ++i)
        p.Blob(20 + i * 55 + p.U(-8, 8), 300 + p.U(-10, 10), p.U(28, 40), {0.2, p.U(0.5, 0.7), 0.25});
    cairo_new_path(cr);
    cairo_rectangle(cr, 360, 520, 60, 50);
    p.FillInk({0.3, 0.55, 0.85});
    cairo_new_path(cr);
    cairo_move_to(cr, 420, 530);
    cairo_line_to(cr, 455, 505);
    cairo_line_to(cr, 460, 512);
    cairo_line_to(cr, 420, 545);
    cairo_close_path(cr);
    p.FillInk({0.3, 0.55, 0.85});
    p.Blob(380, 200, 14, {0.5, 0.3, 0.2});
    p.Star(260, 110, 18, 6, {0.98, 0.6, 0.15}, 2);
    // Comes after the watering can, so plants may overlap it, and before the butterflies, which
    // stay on top.
    Meadow(p, 360, 16, 0, 14);
    // Butterflies, each its own size and colours.
    for (int i = 0; i < 4; ++i) {
        const double x = p.U(30, 450), y = p.U(170, 560), k = p.U(0.8, 1.8);
        // Each wing's radius equals its sideways offset, so the two meet at x, where the body
        // drawn next covers the join.
        p.Circle(x - 7 * k, y - 4 * k, 7 * k, p.Bright(), 1.4);
        p.Circle(x + 7 * k, y - 4 * k, 7 * k, p.Bright(), 1.4);
        p.Blob(x, y + 5 * k, 6 * k, p.Bright());
    }
    p.Blob(120, 600, 34, {0.55, 0.4, 0.3});
    p.Blob(330, 470, 24, {0.8, 0.75, 0.7});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_pages OUTPUT_DIR\n");
        return 2;
    }
    struct PageArt {
        const char* title;
        Rgb banner;
        std::function<void(Pen&)> draw;
    };
    // Position in this table sets the printed number, the file name and the seed, so moving an
    // entry also changes its random details. The loop's bound of 4 must match the number of
    // entries.
    const PageArt pages[] = {{"Dinosaur Valley", {0.3, 0.65, 0.3}, Valley},
                             {"The Volcano", {0.85, 0.35, 0.2}, Volcano},
                             {"The Rocket", {0.3, 0.35, 0.8}, NightSky},
                             {"The Garden", {0.9, 0.45, 0.65}, Garden}};
    for (int i = 0; i < 4; ++i) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
        cairo_t* cr = cairo_create(s);
        // A fresh generator for each page, seeded 1000, 8919, 16838 and 24757.
        Pen pen(cr, 1000 + i * 7919);
        pages[i].draw(pen);
        Frame(pen, pages[i].title, i + 1, pages[i].banner);
        // The surface outlives its context, so the finished image can still be written.
        cairo_destroy(cr);
        const std::string file = std::string(argv[1]) + "/page" + std::to_string(i + 1) + ".png";
        // The output folder has to exist already. A failed write ends the run with status 1,
        // leaving the pages saved before it in place.
        if (cairo_surface_write_to_png(s, file.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        cairo_surface_destroy(s);
        std::printf("%s\n", file.c_str());
    }
    return 0;
}
