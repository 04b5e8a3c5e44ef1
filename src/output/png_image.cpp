/*
 * Draws an SVG into PNG bytes in memory and decodes PNG bytes back into counts of dark pixels,
 * without touching a file. Both directions use a cairo stream callback whose closure points at the
 * caller's local: append_bytes grows a string, read_bytes moves a cursor over a view. Surface,
 * context and SVG handle sit in unique_ptrs with the libraries' own release functions, so a throw
 * at any stage frees them. GError messages are the exception: they are copied and freed by hand
 * before the throw.
 */
#include "output/png_image.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "state/error.h"

namespace swctt {

namespace {

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct ObjectFree {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Context = std::unique_ptr<cairo_t, ContextFree>;
using Handle = std::unique_ptr<RsvgHandle, ObjectFree>;

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct ReadCursor {
  std::string_view bytes;
  std::size_t at = 0;
};

cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  // `at` never passes the end, so the subtraction cannot wrap. A request for more than is left
  // fails whole and copies nothing: with 10 bytes and `at` 8, asking for 4 finds 2 and is refused.
  if (cursor->bytes.size() - cursor->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cursor->bytes.data() + cursor->at, length);
  cursor->at += length;
  return CAIRO_STATUS_SUCCESS;
}

constexpr int kLargestSide = 16384;  // cairo's own limit on an image's side

}  // namespace

std::string svg_to_png(std::string_view svg, double scale) {
  GError* error = nullptr;
  const Handle handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
  if (!handle) {
    const std::string why = error != nullptr ? error->message : "unknown";
    if (error != nullptr) g_error_free(error);
    throw Error("the chart cannot be drawn as a PNG: " + why);
  }
  gdouble width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || width <= 0 ||
      height <= 0) {
    throw Error("the chart cannot be drawn as a PNG: the SVG has no size in pixels");
  }
  // Rounded up so that a fractional size loses no edge: 100.2 at scale 2 is 200.4, drawn on 201
  // pixels.
  const int w = static_cast<int>(std::ceil(width * scale));
  const int h = static_cast<int>(std::ceil(height * scale));
  if (w > kLargestSide || h > kLargestSide) {
    throw Error("the chart cannot be drawn as a PNG: " + std::to_string(w) + " x " +
                std::to_string(h) + " pixels is larger than an image may be");
  }
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  const Context cr(cairo_create(surface.get()));
  // A new RGB24 surface starts black and has no alpha, so without this paint the SVG's unpainted
  // parts would come out black.
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
  if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
    const std::string why = error != nullptr ? error->message : "unknown";
    if (error != nullptr) g_error_free(error);
    throw Error("the chart cannot be drawn as a PNG: " + why);
  }
  cairo_surface_flush(surface.get());
  std::string png;
  if (cairo_surface_write_to_png_stream(surface.get(), append_bytes, &png) !=
      CAIRO_STATUS_SUCCESS) {
    throw Error("the chart cannot be written as a PNG");
  }
  return png;
}

PngPicture read_png(std::string_view png) {
  ReadCursor cursor{png};
  const Surface surface(cairo_image_surface_create_from_png_stream(read_bytes, &cursor));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw Error("not a PNG picture");
  }
  cairo_surface_flush(surface.get());
  PngPicture picture;
  picture.width = cairo_image_surface_get_width(surface.get());
  picture.height = cairo_image_surface_get_height(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const cairo_format_t format = cairo_image_surface_get_format(surface.get());
  // Other pixel formats are not decoded: the size is filled in, `inked` stays 0 and
  // `inked_columns` stays empty.
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return picture;
  std::size_t inked = 0;
  picture.inked_columns.assign(static_cast<std::size_t>(picture.width), 0);
  for (int y = 0; y < picture.height; ++y) {
    // The stride counts bytes and may include padding, so the row is found on the byte pointer
    // before the cast. Pixels are native-endian 32-bit words, which lets the shifts below work on
    // either byte order.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = row[x];
      const int r = static_cast<int>((p >> 16) & 0xff), g = static_cast<int>((p >> 8) & 0xff),
                b = static_cast<int>(p & 0xff);
      // Inked means that the three channels average below 240: (255, 255, 200) sums to 710 and
      // counts, (240, 240, 240) sums to 720 and does not.
      if (r + g + b < 3 * 240) {
        ++inked;
        ++picture.inked_columns[static_cast<std::size_t>(x)];
      }
    }
  }
  const double pixels = static_cast<double>(picture.width) * picture.height;
  picture.inked = pixels > 0 ? static_cast<double>(inked) / pixels : 0;
  return picture;
}

// The suffix is matched by exact case: "a.SVG" becomes "a.SVG.png".
std::string png_path_of(const std::string& svg_path) {
  const std::string svg = ".svg";
  if (svg_path.size() >= svg.size() &&
      svg_path.compare(svg_path.size() - svg.size(), svg.size(), svg) == 0) {
    return svg_path.substr(0, svg_path.size() - svg.size()) + ".png";
  }
  return svg_path + ".png";
}

}  // namespace swctt
