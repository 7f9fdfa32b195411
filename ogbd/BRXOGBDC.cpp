// BRXOGBDC: OAG business object documents for C programs, over the static methods of the Java
// class VEXOOGBDJ and the kit's Java segment classes.
//
// OGBD_OPERATIONS is the one list of the 71 function pointers of struct BRXOGBDC, each with its
// shape; the operations that call a static method of VEXOOGBDJ give its row in the process-wide
// method table and the kind of the call. The list expands into the table the initialisation
// resolves, the operations, the function table and the checks that the public struct and the
// list agree.
#include "BRXOGBDC.h"

#include "bod_operations.h"

#include <cstddef>
#include <cstdlib>

namespace {

using namespace ogbd::bod;

// ---- The object -----------------------------------------------------------------------------

void BRXOGBDC_delete(BRXOGBDC *obj) {
    frame::deleteObject(obj, "BRXOGBDC_delete",
                        "BRXOGBDC::BRXOGBDC_delete: f->fmrtInternalFlag <%d>, deleting FMRT");
}

constexpr frame::TableLayout kTableLayout = {
    "init_ogbdC2ogbdJ",
    OGBD_KIT_PACKAGE "BRXOGBDINIT",
    kBodClass,
    "Getting Java class ",
    kJavaMethods,
    sizeof(BodMethodTable),
    offsetof(BodMethodTable, ids),
};

// The table entry each Java-backed operation calls, and the names its texts give.
#define OGBD_USE(name, ...) OGBD_EXPAND(USE, name, __VA_ARGS__)
#define OGBD_USE_JAVA(name, row, javaName, textName, ...) \
    constexpr frame::Use kUse_##name{#name, #textName, row - 1};
#define OGBD_USE_LOOKUP(name, javaName, ...) constexpr frame::Use kUse_##name{#name, #javaName, 0};
#define OGBD_USE_DELETE OGBD_NOTHING
#define OGBD_USE_RECORD OGBD_NOTHING
OGBD_OPERATIONS(OGBD_USE)

// The position of each function pointer after the header.
enum OperationPosition : std::size_t {
#define OGBD_POSITION(name, ...) p_##name,
    OGBD_OPERATIONS(OGBD_POSITION)
#undef OGBD_POSITION
        kOperationCount
};
static_assert(kOperationCount == 71);
static_assert(offsetof(BRXOGBDC, BRXOGBDC_delete) == sizeof(frame::ObjectHeader));
#define OGBD_PLACE(name, ...)                                                                \
    static_assert(                                                                           \
        offsetof(BRXOGBDC, name) == sizeof(frame::ObjectHeader) + p_##name * sizeof(void *), \
        #name);
OGBD_OPERATIONS(OGBD_PLACE)
#undef OGBD_PLACE
static_assert(sizeof(BRXOGBDC) == sizeof(frame::ObjectHeader) + kOperationCount * sizeof(void *));

// Stores the table and fills the 71 function pointers.
void setBRXOGBDC(BRXOGBDC *obj, void *table) {
    frame::RoutineTrace trace("setBRXOGBDC");
    if (!obj || !table) {
        frame::trace(frame::kDetail, "BRXOGBDC::setBRXOGBDC: NULL parameter.");
        return;
    }
    obj->record = table;
#define OGBD_FILL(name, ...) OGBD_EXPAND(FILL, name, __VA_ARGS__)
#define OGBD_FILL_DELETE(name, ...) obj->name = name;
#define OGBD_FILL_RECORD(name, ...) obj->name = ogbd::name;
#define OGBD_FILL_JAVA(name, row, javaName, textName, lookupName, ...) \
    obj->name = &BodBinding::Operation<kUse_##name, __VA_ARGS__>::run;
#define OGBD_FILL_LOOKUP(name, javaName, ...) \
    obj->name = &BodBinding::Operation<kUse_##name, __VA_ARGS__>::run;
    OGBD_OPERATIONS(OGBD_FILL)
    trace.leaving();
}

}  // namespace

extern "C" {

BRX_EXPORT BRXOGBDC *BRXOGBDC_create(BRXRT fmrt) {
    return frame::createObject(fmrt, "BRXOGBDC_create", kTableLayout, setBRXOGBDC);
}

BRX_EXPORT const char *BRXOGBDC_version(int detail) { return frame::version(detail); }

BRX_EXPORT int BRXOGBDC_setDebug(int level) { return frame::setDebug(level); }

}  // extern "C"
