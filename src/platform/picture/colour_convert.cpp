#include "platform/picture/format_parts.h"

#include <QColorSpace>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform::formats {
namespace {

// What the transform is made from: the bytes of an ICC profile, or the
// primaries, white and decoding curve of a profile built here.
struct Built {
    cmsCIExyY white{0.3127, 0.3290, 1};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    std::vector<float> curve;    // tabulated, from code value to relative light
    std::vector<double> params;  // or one of Little CMS's parametric curves
    int curveType = 1;
};

struct Source {
    QByteArray iccProfile;
    std::optional<Built> built;
    bool empty() const { return iccProfile.isEmpty() && !built; }
};

// HDR's light in cd/m2 shown for SDR: diffuse white (BT.2408's 203 cd/m2) at
// 1, straight up to a knee just below it, then a shoulder that nears 1 as the
// light grows, keeping each highlight a shade brighter than the one below.
double ToneMapped(double candelas) {
    constexpr double kDiffuseWhite = 203;
    constexpr double kKnee = 0.9;
    const double relative = candelas / kDiffuseWhite;
    if (relative <= kKnee) return relative;
    const double over = (relative - kKnee) / (1 - kKnee);
    return kKnee + (1 - kKnee) * over / (1 + over);
}

double PqToCandelas(double code) {
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double power = std::pow(std::clamp(code, 0.0, 1.0), 1 / m2);
    return 10000 * std::pow(std::max(power - c1, 0.0) / (c2 - c3 * power), 1 / m1);
}

// HLG is scene light: shown on BT.2100's nominal 1,000 cd/m2 display (system
// gamma 1.2, taken per channel), where 75 % of the signal is diffuse white.
double HlgToCandelas(double code) {
    constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    const double e = std::clamp(code, 0.0, 1.0);
    const double scene = e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
    return 1000 * std::pow(scene, 1.2);
}

std::vector<float> Tabulated(double (*toCandelas)(double)) {
    constexpr int kSamples = 4096;
    std::vector<float> curve(kSamples);
    for (int i = 0; i < kSamples; ++i)
        curve[static_cast<std::size_t>(i)] = static_cast<float>(ToneMapped(toCandelas(double(i) / (kSamples - 1))));
    return curve;
}

// Little CMS's parametric curve 4: Y = (aX + b)^g above d, cX below.
std::vector<double> Piecewise(double gamma, double offset, double linear, double knee) {
    return {gamma, 1 / (1 + offset), offset / (1 + offset), 1 / linear, knee};
}

bool SetPrimaries(Built& built, int code) {
    switch (code) {
    case 1:
    case 2: return true;  // BT.709, or unstated: sRGB's
    case 9: built.primaries = {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}}; return true;
    case 11: built.white = {0.314, 0.351, 1}; [[fallthrough]];
    case 12: built.primaries = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}; return true;
    default: return false;
    }
}

bool SetTransfer(Built& built, int code) {
    switch (code) {
    case 1:
    case 6:
    case 14:
    case 15:
        built.curveType = 4;
        built.params = Piecewise(1 / 0.45, 0.099, 4.5, 0.081);
        return true;
    case 2:
    case 13:
        built.curveType = 4;
        built.params = Piecewise(2.4, 0.055, 12.92, 0.04045);
        return true;
    case 4: built.params = {2.2}; return true;
    case 5: built.params = {2.8}; return true;
    case 8: built.params = {1.0}; return true;
    case 16: built.curve = Tabulated(PqToCandelas); return true;
    case 18: built.curve = Tabulated(HlgToCandelas); return true;
    default: return false;
    }
}

std::optional<Built> FromCicp(const Cicp& cicp) {
    Built built;
    if (!SetPrimaries(built, cicp.primaries) || !SetTransfer(built, cicp.transfer)) return std::nullopt;
    return built;
}

std::optional<Built> FromGamma(const GammaAndChromaticities& gamma) {
    if (!(gamma.fileGamma > 0.01 && gamma.fileGamma < 100)) return std::nullopt;
    Built built;
    built.params = {1 / gamma.fileGamma};
    if (gamma.chromaticities) {
        const auto& [white, red, green, blue] = *gamma.chromaticities;
        built.white = {white.x(), white.y(), 1};
        built.primaries = {{red.x(), red.y(), 1}, {green.x(), green.y(), 1}, {blue.x(), blue.y(), 1}};
    }
    return built;
}

bool IsSrgb(const Cicp& cicp) {
    return (cicp.primaries == 1 || cicp.primaries == 2) && (cicp.transfer == 13 || cicp.transfer == 2);
}

// The first usable description, in the order it wins; nothing when the
// pixels are sRGB already or nothing usable is given.
Source SourceOf(const ColourDescription& colour) {
    if (colour.cicp) {
        if (IsSrgb(*colour.cicp)) return {};
        if (std::optional<Built> built = FromCicp(*colour.cicp)) return {{}, std::move(built)};
    }
    if (!colour.iccProfile.isEmpty()) {
        // Qt reads matrix profiles; one that equals sRGB needs no conversion.
        const QColorSpace space = QColorSpace::fromIccProfile(colour.iccProfile);
        if (space.isValid() && space == QColorSpace(QColorSpace::SRgb)) return {};
        return {colour.iccProfile, {}};
    }
    if (std::optional<Built> built = FromGamma(colour.gamma)) return {{}, std::move(built)};
    return {};
}

struct ProfileFree {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileFree>;

Profile BuiltProfile(const Built& built) {
    cmsToneCurve* curve = built.curve.empty()
                              ? cmsBuildParametricToneCurve(nullptr, built.curveType, built.params.data())
                              : cmsBuildTabulatedToneCurveFloat(
                                    nullptr, static_cast<cmsUInt32Number>(built.curve.size()), built.curve.data());
    if (!curve) return nullptr;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile profile(cmsCreateRGBProfile(&built.white, &built.primaries, curves));
    cmsFreeToneCurve(curve);
    return profile;
}

Profile OpenProfile(const Source& source) {
    if (source.built) return BuiltProfile(*source.built);
    return Profile(
        cmsOpenProfileFromMem(source.iccProfile.constData(), static_cast<cmsUInt32Number>(source.iccProfile.size())));
}

struct TransformFree {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::shared_ptr<void>;

// Converted in place: input and output pixels are RGBA of one depth, and
// Little CMS leaves the alpha it is not told of as it was. A grey profile
// reads the red of each pixel (the picture is grey) and skips the rest.
Transform NewTransform(const Source& source, bool sixteenBits) {
    const Profile input = OpenProfile(source);
    if (!input) return nullptr;
    // As a number: a profile may name a space the enumeration lacks.
    const cmsUInt32Number space = cmsGetColorSpace(input.get());
    if (space != cmsSigRgbData && space != cmsSigGrayData) return nullptr;
    const Profile srgb(cmsCreate_sRGBProfile());
    const cmsUInt32Number bytes = sixteenBits ? 2 : 1;
    const cmsUInt32Number rgba = COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3) | EXTRA_SH(1) | BYTES_SH(bytes);
    const cmsUInt32Number in =
        space == cmsSigGrayData ? COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | EXTRA_SH(3) | BYTES_SH(bytes) : rgba;
    void* transform = cmsCreateTransform(input.get(), in, srgb.get(), rgba, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    if (!transform) return nullptr;
    return Transform(transform, TransformFree{});
}

// Building a transform from a profile of tables takes milliseconds: the
// last few are kept for the pictures shown again and again.
Transform CachedTransform(const Source& source, bool sixteenBits) {
    static std::mutex mutex;
    static std::list<std::pair<QByteArray, Transform>> recent;
    QByteArray key = source.iccProfile;
    if (source.built) {
        const Built& b = *source.built;
        for (const double value : {b.white.x, b.white.y, b.primaries.Red.x, b.primaries.Red.y, b.primaries.Green.x,
                                   b.primaries.Green.y, b.primaries.Blue.x, b.primaries.Blue.y, double(b.curveType)})
            key.append(reinterpret_cast<const char*>(&value), sizeof value);
        for (const double value : b.params) key.append(reinterpret_cast<const char*>(&value), sizeof value);
        key.append(reinterpret_cast<const char*>(b.curve.data()),
                   static_cast<qsizetype>(b.curve.size()) * qsizetype{sizeof(float)});
        key.append('B');
    }
    key.append(sixteenBits ? '6' : '8');
    const std::lock_guard lock(mutex);
    for (auto it = recent.begin(); it != recent.end(); ++it)
        if (it->first == key) {
            recent.splice(recent.begin(), recent, it);
            return recent.front().second;
        }
    Transform transform = NewTransform(source, sixteenBits);
    recent.emplace_front(std::move(key), transform);
    constexpr std::size_t kKept = 8;
    if (recent.size() > kKept) recent.pop_back();
    return transform;
}

QImage::Format ShownFormat(const QImage& image) {
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

QImage Converted(QImage image, const Source& source) {
    const bool sixteenBits = image.depth() > 32 || image.format() == QImage::Format_Grayscale16;
    const Transform transform = CachedTransform(source, sixteenBits);
    if (!transform) return image;
    const QImage::Format shown = ShownFormat(image);
    image.convertTo(sixteenBits ? QImage::Format_RGBA64 : QImage::Format_RGBA8888);
    if (image.isNull()) return image;
    for (int y = 0; y < image.height(); ++y)
        cmsDoTransform(transform.get(), image.constScanLine(y), image.scanLine(y),
                       static_cast<cmsUInt32Number>(image.width()));
    image.convertTo(shown);
    return image;
}

}  // namespace

QImage InSrgb(QImage image, const ColourDescription& colour) {
    const Source source = SourceOf(colour);
    return source.empty() ? image : Converted(std::move(image), source);
}

}  // namespace platform::formats
