// Painting a dialog of 1127 x 740 design pixels holding 200 controls (an image and an
// ellipsized label each) at screen scales 1.0, 1.5 and 2.0, three ways:
//   Raw:      plain cairo and Pango, images stretched with the good filter on every paint,
//             the labels' Pango layouts built once and kept (the reference);
//   Canvas:   the drawing layer as controls use it: ScaledImage (scaled once, then copied)
//             and TextLayout (Set on every paint, laid out only when something changed);
//   Uncached: the drawing layer's one-call forms, which stretch and lay out on every paint.
// Goal: Canvas within 1.3 times Raw. Then the repaint of one control (hover) with the clip
// set to its rectangle, as a window repaints an invalidated area: goal under 0.2 ms.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextLayout.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <string>
#include <vector>

namespace {

using namespace zelkor9;

constexpr int kDesignWidth = 1127;
constexpr int kDesignHeight = 740;
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr Rgb kBackground{31, 31, 31};
constexpr Rgb kText{180, 180, 180};
constexpr unsigned kLabelFormat = 0x40024 | TextFormat::Center; // as the controls draw

// Skin-like pictures of mixed sizes: at the control's design size, twice it, half of it, and
// a frame of its own size.
Image MakeSkin(int width, int height, int seed) {
    Canvas canvas(width, height);
    canvas.FillRoundRect(
        canvas.Bounds(), height / 4,
        {static_cast<uint8_t>(50 + seed * 40), 60, static_cast<uint8_t>(75 + seed)});
    canvas.FrameRect(canvas.Bounds().Inflate(-1, -1), {53, 160, 222}, std::max(1, height / 15));
    canvas.FillEllipse({width / 3, height / 4, width * 2 / 3, height * 3 / 4}, {200, 200, 200});
    return Image::FromCanvas(canvas);
}

struct Item {
    Rect image;
    Rect label;
    int kind = 0;
    std::u16string text;
    std::string utf8;
};

struct Scene {
    explicit Scene(double scale)
        : frame(static_cast<int>(kDesignWidth * scale), static_cast<int>(kDesignHeight * scale)),
          font(Font::Create("Tahoma", static_cast<int>(16 * scale))) {
        skins = {MakeSkin(52, 30, 0), MakeSkin(104, 60, 1), MakeSkin(26, 15, 2),
                 MakeSkin(230, 82, 3)};
        const auto s = [scale](int v) { return static_cast<int>(v * scale); };
        constexpr int kCellWidth = kDesignWidth / kColumns;
        constexpr int kCellHeight = kDesignHeight / kRows;
        for (int i = 0; i < kColumns * kRows; ++i) {
            const int x = (i % kColumns) * kCellWidth + 2;
            const int y = (i / kColumns) * kCellHeight + 2;
            Item item;
            item.image = {s(x), s(y), s(x + 52), s(y + 30)};
            item.label = {s(x), s(y + 36), s(x + 52), s(y + 56)};
            item.kind = i % 4;
            item.utf8 = (i % 3 == 0) ? "Left click" : "Button " + std::to_string(i) + " function";
            item.text.assign(item.utf8.begin(), item.utf8.end());
            items.push_back(item);
        }
        background = Canvas(frame.Width(), frame.Height());
        background.Fill(background.Bounds(), {50, 50, 50});
        background.FillRoundRect(background.Bounds().Inflate(-s(20), -s(20)), s(12), kBackground);
    }

    Canvas frame;
    Canvas background; // the dialog's cached background
    Font font;
    std::array<Image, 4> skins;
    std::vector<Item> items;
};

double ScaleOf(const benchmark::State& state) {
    return static_cast<double>(state.range(0)) / 10;
}

void Raw(benchmark::State& state) {
    Scene scene(ScaleOf(state));
    cairo_t* cr = scene.frame.Context();
    std::vector<PangoLayout*> layouts;
    for (const Item& item : scene.items) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, scene.font.Description());
        pango_layout_set_width(layout, item.label.Width() * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        pango_layout_set_text(layout, item.utf8.c_str(), -1);
        layouts.push_back(layout);
    }
    for (auto _ : state) {
        cairo_set_source_rgb(cr, kBackground.r / 255.0, kBackground.g / 255.0,
                             kBackground.b / 255.0);
        cairo_paint(cr);
        for (const Item& item : scene.items) {
            const Image& skin = scene.skins[static_cast<size_t>(item.kind)];
            cairo_save(cr);
            cairo_translate(cr, item.image.left, item.image.top);
            cairo_scale(cr, static_cast<double>(item.image.Width()) / skin.Width(),
                        static_cast<double>(item.image.Height()) / skin.Height());
            cairo_set_source_surface(cr, skin.Surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_rectangle(cr, 0, 0, skin.Width(), skin.Height());
            cairo_fill(cr);
            cairo_restore(cr);
        }
        for (size_t i = 0; i < scene.items.size(); ++i) {
            const Item& item = scene.items[i];
            cairo_set_source_rgb(cr, kText.r / 255.0, kText.g / 255.0, kText.b / 255.0);
            cairo_move_to(cr, item.label.left, item.label.top);
            pango_cairo_show_layout(cr, layouts[i]);
        }
        cairo_surface_flush(scene.frame.Surface());
        benchmark::ClobberMemory();
    }
    for (PangoLayout* layout : layouts) {
        g_object_unref(layout);
    }
}

void CanvasCached(benchmark::State& state) {
    Scene scene(ScaleOf(state));
    std::vector<ScaledImage> images;
    std::vector<TextLayout> labels(scene.items.size());
    for (const Item& item : scene.items) {
        images.emplace_back(scene.skins[static_cast<size_t>(item.kind)]);
    }
    for (auto _ : state) {
        Canvas& canvas = scene.frame;
        canvas.Fill(canvas.Bounds(), kBackground);
        for (size_t i = 0; i < scene.items.size(); ++i) {
            images[i].Draw(canvas, scene.items[i].image);
        }
        for (size_t i = 0; i < scene.items.size(); ++i) {
            const Item& item = scene.items[i];
            labels[i].Set(item.text, scene.font, item.label, kLabelFormat);
            labels[i].Draw(canvas, kText);
        }
        cairo_surface_flush(canvas.Surface());
        benchmark::ClobberMemory();
    }
}

void CanvasUncached(benchmark::State& state) {
    Scene scene(ScaleOf(state));
    for (auto _ : state) {
        Canvas& canvas = scene.frame;
        canvas.Fill(canvas.Bounds(), kBackground);
        for (const Item& item : scene.items) {
            canvas.DrawImage(scene.skins[static_cast<size_t>(item.kind)], item.image);
        }
        for (const Item& item : scene.items) {
            canvas.DrawText(item.text, item.label, scene.font, kText, kLabelFormat);
        }
        cairo_surface_flush(canvas.Surface());
        benchmark::ClobberMemory();
    }
}

// One control repainted after a hover: clip to its rectangle, then the dialog's whole
// paint sequence (fill, background copy, every control tested against the clip, the one
// that meets it drawn).
void HoverRepaint(benchmark::State& state) {
    Scene scene(ScaleOf(state));
    std::vector<ScaledImage> images;
    std::vector<TextLayout> labels(scene.items.size());
    for (const Item& item : scene.items) {
        images.emplace_back(scene.skins[static_cast<size_t>(item.kind)]);
    }
    Canvas& canvas = scene.frame;
    const auto paint = [&](const Rect& update) {
        ClipScope clip(canvas, update);
        canvas.Fill(canvas.Bounds(), kBackground);
        canvas.Copy(scene.background, {0, 0});
        for (size_t i = 0; i < scene.items.size(); ++i) {
            const Item& item = scene.items[i];
            if (item.image.Intersects(update)) {
                images[i].Draw(canvas, item.image);
            }
            if (item.label.Intersects(update)) {
                labels[i].Set(item.text, scene.font, item.label, kLabelFormat);
                labels[i].Draw(canvas, kText);
            }
        }
    };
    paint(canvas.Bounds()); // the first paint fills the caches
    const Item& hovered = scene.items[57];
    const Rect update = hovered.image.Union(hovered.label);
    for (auto _ : state) {
        paint(update);
        cairo_surface_flush(canvas.Surface());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(Raw)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(CanvasCached)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(CanvasUncached)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(HoverRepaint)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
