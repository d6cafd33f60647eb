#pragma once
// Icons drawn from SVG text at the size and device pixel ratio they are shown
// at, so they stay sharp at every scale factor.

#include <QIcon>
#include <QImage>
#include <QSize>
#include <string_view>

namespace kestrel {

// The icon of an SVG picture; a null icon when the text is empty or no SVG.
QIcon SvgIcon(std::string_view svg);

// The picture drawn on a transparent image of exactly size pixels; a null
// image when the text is no SVG.
QImage RenderSvg(std::string_view svg, QSize size);

}  // namespace kestrel
