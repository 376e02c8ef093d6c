// Paint costs of the skinned controls, each as a ratio to an empty host paint
// of the same size in the same run: a 10 000-node tree, all expanded, in a
// 376-pixel view; a hover move over it; an XP bitmap button repainted from its
// cached face and with its face scaled anew.
//
//   controls_bench [--seconds S]   (time spent on each measurement, default 1)

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "controls/QorCustomTreeView.h"
#include "controls/QorXPBitBtn.h"
#include "platform/ui/Form.h"

namespace {

using namespace qor;
using Clock = std::chrono::steady_clock;

constexpr int kTreeWidth = 240, kTreeHeight = 376;
constexpr int kRoots = 100, kChildrenPerRoot = 99;  // 10 000 nodes
constexpr int kButtonWidth = 120, kButtonHeight = 30;
constexpr double kFrameMs = 1000.0 / 60.0;

double gSeconds = 1.0;

// Mean milliseconds per call, from the fastest of five batches that together
// take about gSeconds.
double Measure(const std::function<void()>& op) {
    op();  // warm up: first paints build buffers and caches
    int perBatch = 1;
    for (;;) {
        const auto start = Clock::now();
        for (int i = 0; i < perBatch; ++i) op();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (s >= gSeconds / 5 || perBatch >= (1 << 20)) break;
        perBatch *= 2;
    }
    double best = 1e300;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = Clock::now();
        for (int i = 0; i < perBatch; ++i) op();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count() / perBatch);
    }
    return best;
}

std::unique_ptr<TForm> Form(int width, int height) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientSize(width, height);
    form->Show();
    return form;
}

// A whole host paint: the form's colour, then every windowless child, into
// the back buffer (what a repaint request leads to, short of the screen).
void HostPaint(TForm& form) {
    form.Invalidate();
    form.Canvas();
}

// The same and shown: the widget's own paint event, as the screen gets it.
void ShownPaint(TForm& form) {
    form.Invalidate();
    form.Widget()->grab();
}

void Move(TForm& form, QPoint p) {
    QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(form.Widget()->mapToGlobal(p)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.Widget(), &event);
}

void Row(const char* what, double ms, double baseMs) {
    std::printf("  %-44s %9.3f ms  %8.2f x empty\n", what, ms, ms / baseMs);
}

void TreeBench() {
    auto empty = Form(kTreeWidth, kTreeHeight);
    const double base = Measure([&] { HostPaint(*empty); });

    auto form = Form(kTreeWidth, kTreeHeight);
    auto* tree = new TQorCustomTreeView(form.get());
    tree->SetBounds(0, 0, kTreeWidth, kTreeHeight);
    tree->SetParent(form.get());
    tree->SetChecks(true);
    for (int r = 0; r < kRoots; ++r) {
        TmTreeItem* root = tree->Add("Group " + std::to_string(r));
        root->Expanded = true;
        for (int c = 0; c < kChildrenPerRoot; ++c) root->AddChild("Item " + std::to_string(c))->Checked = c % 2;
    }
    const double paint = Measure([&] { HostPaint(*form); });
    // Between the texts of the first two rows: every move moves the hover.
    bool first = true;
    const double hover = Measure([&] {
        Move(*form, {4 + 28 + 3, first ? 4 + 6 : 4 + 16 + 6});
        first = !first;
    });

    std::printf("tree: %d nodes, all expanded, %dx%d view (ScrollMax %d)\n", kRoots * (1 + kChildrenPerRoot),
                kTreeWidth, kTreeHeight, tree->ScrollMax());
    Row("empty host paint (baseline)", base, base);
    Row("host paint with the tree", paint, base);
    Row("hover move (one text loses, one gains)", hover, base);
    std::printf("  tree paint is %.1f%% of a 60 Hz frame (%.2f ms)\n", 100.0 * paint / kFrameMs, kFrameMs);
}

TBitmap Face(int side) {
    TBitmap b(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) b.Canvas().SetPixel(x, y, RGB(200 + y, 210 + x / 2, 230));
    return b;
}

void ButtonBench() {
    auto empty = Form(kButtonWidth, kButtonHeight);
    const double base = Measure([&] { HostPaint(*empty); });

    const double shownBase = Measure([&] { ShownPaint(*empty); });

    auto form = Form(kButtonWidth, kButtonHeight);
    auto* button = new TQorXPBitBtn(form.get());
    button->SetBounds(0, 0, kButtonWidth, kButtonHeight);
    button->SetParent(form.get());
    button->SetNormalImage(Face(40));
    button->SetCaption("Сжать");
    const double cached = Measure([&] { HostPaint(*form); });
    const double shownCached = Measure([&] { ShownPaint(*form); });
    button->SetCaption("");
    const double faceOnly = Measure([&] { HostPaint(*form); });
    button->SetCaption("Сжать");
    // Writing Transparent puts every face out of date: the next paint scales.
    const double rebuilt = Measure([&] {
        button->SetTr(false);
        HostPaint(*form);
    });

    std::printf("XP bitmap button: %dx%d from a 40x40 picture\n", kButtonWidth, kButtonHeight);
    Row("empty host paint (baseline)", base, base);
    Row("host paint, cached face", cached, base);
    Row("host paint, face scaled anew", rebuilt, base);
    Row("host paint, cached face, no caption", faceOnly, base);
    Row("empty paint shown on a widget (baseline 2)", shownBase, shownBase);
    Row("cached face shown on a widget", shownCached, shownBase);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            gSeconds = std::atof(argv[++i]);
        } else {
            std::printf("usage: controls_bench [--seconds S]\n");
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    TreeBench();
    ButtonBench();
    return 0;
}
