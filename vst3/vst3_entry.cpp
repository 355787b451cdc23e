// The module's exports: GetPluginFactory, whose factory makes instances of the one class, and
// the module's entry and exit, which have nothing to do.
#include <travesty/factory.h>

#include <cstring>
#include <new>

#include "kelo_version.h"
#include "vst3/vst3_instrument.h"
#include "vst3/vst3_text.h"
#include "vst3/vst3_view.h"

namespace {

using vst3::copyField;
using vst3::toUtf16;
using vst3::Vst3Instrument;

// This name reaches the host in all three class descriptions, as bytes in the first two and as
// UTF-16 in the third, so a change here changes them together.
constexpr const char* kName = "Kelo VA";
constexpr const char* kVendor = "Kelo";
// Hosts recognise an audio processor class by this exact text, so it is part of the interface and
// not a label to reword.
constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kSubcategories = "Instrument|Synth";
constexpr const char* kSdkVersion = "VST 3.7.0";
// As the class's cardinality, the largest signed 32-bit value tells the host that it may make as
// many instances as it likes.
constexpr std::int32_t kManyInstances = 0x7FFFFFFF;
constexpr std::int32_t kUnicode = 1 << 4;

// One pointer answers for all four interfaces because each later factory interface only appends
// functions to the table of the one before it.
bool isFactoryIid(const v3_tuid iid) {
    return v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_factory_iid) ||
           v3_tuid_match(iid, v3_plugin_factory_2_iid) ||
           v3_tuid_match(iid, v3_plugin_factory_3_iid);
}

v3_result V3_API queryFactory(void* self, const v3_tuid iid, void** object) {
    if (object == nullptr) return V3_INVALID_ARG;
    *object = iid != nullptr && isFactoryIid(iid) ? self : nullptr;
    return *object != nullptr ? V3_OK : V3_NO_INTERFACE;
}

// The factory lives as long as the module.
std::uint32_t V3_API refFactory(void*) {
    // A constant count, used for both ref and unref in the table: releasing the factory frees
    // nothing, which suits a static object.
    return 1;
}

v3_result V3_API factoryInfo(void*, v3_factory_info* info) {
    if (info == nullptr) return V3_INVALID_ARG;
    // Clearing first leaves the fields not set below as empty strings instead of whatever the
    // host's memory held.
    std::memset(info, 0, sizeof *info);
    copyField(info->vendor, sizeof info->vendor, kVendor);
    info->flags = kUnicode;
    return V3_OK;
}

std::int32_t V3_API classCount(void*) {
    return 1;
}

v3_result V3_API classInfo(void*, std::int32_t index, v3_class_info* info) {
    if (info == nullptr || index != 0) return V3_INVALID_ARG;
    std::memset(info, 0, sizeof *info);
    // The same id that createInstance compares against, so what the host reads here is what it
    // must hand back to get an instance.
    std::memcpy(info->class_id, Vst3Instrument::kClassId, sizeof(v3_tuid));
    info->cardinality = kManyInstances;
    copyField(info->category, sizeof info->category, kCategory);
    copyField(info->name, sizeof info->name, kName);
    return V3_OK;
}

v3_result V3_API createInstance(void*, const v3_tuid classId, const v3_tuid iid, void** object) {
    if (object == nullptr) return V3_INVALID_ARG;
    *object = nullptr;
    // The object is already null at this point, so a host that ignores the result still finds no
    // stale pointer.
    if (classId == nullptr || iid == nullptr || !v3_tuid_match(classId, Vst3Instrument::kClassId)) {
        return V3_NO_INTERFACE;
    }
    Vst3Instrument* instance = new (std::nothrow) Vst3Instrument();
    if (instance == nullptr) return V3_NOMEM;
    instance->makeView = vst3::Vst3View::make;
    // The result is kept in a local because the instance may be gone once the creation reference
    // is dropped on the next line.
    const v3_result result = instance->query(iid, object);
    instance->unref();  // the host's reference, if any, keeps it
    return result;
}

v3_result V3_API classInfo2(void*, std::int32_t index, v3_class_info_2* info) {
    if (info == nullptr || index != 0) return V3_INVALID_ARG;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->class_id, Vst3Instrument::kClassId, sizeof(v3_tuid));
    info->cardinality = kManyInstances;
    copyField(info->category, sizeof info->category, kCategory);
    copyField(info->name, sizeof info->name, kName);
    copyField(info->sub_categories, sizeof info->sub_categories, kSubcategories);
    copyField(info->vendor, sizeof info->vendor, kVendor);
    copyField(info->version, sizeof info->version, kelo::kVersion);
    copyField(info->sdk_version, sizeof info->sdk_version, kSdkVersion);
    return V3_OK;
}

v3_result V3_API classInfoUtf16(void*, std::int32_t index, v3_class_info_3* info) {
    if (info == nullptr || index != 0) return V3_INVALID_ARG;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->class_id, Vst3Instrument::kClassId, sizeof(v3_tuid));
    info->cardinality = kManyInstances;
    copyField(info->category, sizeof info->category, kCategory);
    // The third form widens only some fields: name, vendor and versions are UTF-16 with room for
    // 64 units, while category and subcategories stay as bytes.
    toUtf16(kName, info->name, 64);
    copyField(info->sub_categories, sizeof info->sub_categories, kSubcategories);
    toUtf16(kVendor, info->vendor, 64);
    toUtf16(kelo::kVersion, info->version, 64);
    toUtf16(kSdkVersion, info->sdk_version, 64);
    return V3_OK;
}

v3_result V3_API setHostContext(void*, v3_funknown**) {
    return V3_OK;
}

// The order of groups and of functions within them is the binary interface: the host calls by
// position, so an entry moved or left out sends its calls to the wrong function.
const v3_plugin_factory_cpp kFactoryTable = {
    {queryFactory, refFactory, refFactory},
    {factoryInfo, classCount, classInfo, createInstance},
    {classInfo2},
    {classInfoUtf16, setHostContext},
};

// The factory object: its table's address, as every object of the ABI begins.
struct Factory {
    const v3_plugin_factory_cpp* table;
};
Factory factory = {&kFactoryTable};

}  // namespace

extern "C" {

// Every call returns the same static object, and no count needs raising for it.
__attribute__((visibility("default"))) void* GetPluginFactory() {
    return &factory;
}

__attribute__((visibility("default"))) bool ModuleEntry(void*) {
    return true;
}

__attribute__((visibility("default"))) bool ModuleExit() {
    return true;
}

}  // extern "C"
