#include "platform/picture/test_profiles.h"

#include <lcms2.h>

#include <utility>

namespace test_profiles {
namespace {

struct Sampling {
    cmsHTRANSFORM transform;
    bool swapIn, swapOut;
};

QByteArray Saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// A table of 33 points a side between identity curves (a profile of
// version 4 stores its tables so), sampling the transform.
cmsPipeline* Sampled(Sampling sampling) {
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 33, 3, 3, nullptr);
    cmsStageSampleCLut16bit(
        table,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
            const Sampling& s = *static_cast<const Sampling*>(cargo);
            cmsUInt16Number from[3] = {in[0], in[1], in[2]};
            if (s.swapIn) std::swap(from[0], from[1]);
            cmsDoTransform(s.transform, from, out, 1);
            if (s.swapOut) std::swap(out[0], out[1]);
            return 1;
        },
        &sampling, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsDeleteTransform(sampling.transform);
    return pipeline;
}

}  // namespace

QByteArray ProfileOfTables(const QByteArray& matrixProfile, double version, bool swapRedAndGreen) {
    cmsHPROFILE matrix =
        cmsOpenProfileFromMem(matrixProfile.constData(), static_cast<cmsUInt32Number>(matrixProfile.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE table = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(table, version);
    cmsSetDeviceClass(table, cmsSigDisplayClass);
    cmsSetColorSpace(table, cmsSigRgbData);
    cmsSetPCS(table, cmsSigLabData);
    cmsWriteTag(table, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    constexpr cmsUInt32Number kIntent = INTENT_RELATIVE_COLORIMETRIC;
    cmsPipeline* toLab =
        Sampled({cmsCreateTransform(matrix, TYPE_RGB_16, lab, TYPE_Lab_16, kIntent, 0), swapRedAndGreen, false});
    cmsPipeline* fromLab =
        Sampled({cmsCreateTransform(lab, TYPE_Lab_16, matrix, TYPE_RGB_16, kIntent, 0), false, swapRedAndGreen});
    cmsWriteTag(table, cmsSigAToB0Tag, toLab);
    cmsWriteTag(table, cmsSigBToA0Tag, fromLab);
    const QByteArray bytes = Saved(table);
    cmsPipelineFree(toLab);
    cmsPipelineFree(fromLab);
    for (cmsHPROFILE profile : {matrix, lab, table}) cmsCloseProfile(profile);
    return bytes;
}

QByteArray LinearGreyProfile() {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    const QByteArray bytes = Saved(profile);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(linear);
    return bytes;
}

}  // namespace test_profiles
