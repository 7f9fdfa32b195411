// BRXXMLIC: the XML interface object over the static methods of the Java class VEXOXMLIJ.
//
// XMLI_OPERATIONS is the one list of the operations, in the order of the function pointers of
// struct BRXXMLIC. Each line gives the operation, the entry of its Java method in the method
// table (counted from 1, as the table is laid out), the Java method and the kind, which names
// the Java arguments after the result. The list expands into the method table the
// initialisation resolves, the operations themselves and the checks that the public struct
// and the list agree.
#include "BRXXMLIC.h"

#include "frame.h"
#include "operation.h"
#include "string_vector.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define VEXOXMLIJ_PATH "com/tarvik/zyrel/adapters/tuk/kfs/VEXOXMLIJ"

// X(operation, entry, Java method, kind); the kind comes last, as it may hold commas.
#define XMLI_OPERATIONS(X)                                                           \
    X(addAttribute, 1, addAttribute, Truth<Doc, Str, Str>)                           \
    X(addCDATASection, 2, addCDATASection, Truth<Doc, Str>)                          \
    X(addComment, 3, addComment, Truth<Doc, Str>)                                    \
    X(addCommentAfter, 4, addCommentAfter, Truth<Doc, Str>)                          \
    X(addCommentBefore, 5, addCommentBefore, Truth<Doc, Str>)                        \
    X(addElement, 6, addElement, Truth<Doc, Str>)                                    \
    X(addElementText, 7, addElementText, Truth<Doc, Str, Str>)                       \
    X(addPI, 8, addPI, Truth<Doc, Str, Str>)                                         \
    X(addPIAfter, 9, addPIAfter, Truth<Doc, Str, Str>)                               \
    X(addPIBefore, 10, addPIBefore, Truth<Doc, Str, Str>)                            \
    X(addText, 11, addText, Truth<Doc, Str>)                                         \
    X(createXMLDocument, 12, createXMLDocument, Creator<Str, Str>)                   \
    X(createXMLDocumentWithIDs, 13, createXMLDocument, Creator<Str, Str, Str>)       \
    X(createXMLDocumentAllFields, 14, createXMLDocument, AllFieldsCreator)           \
    X(getAttribute, 16, getAttribute, Text<Doc, Str>)                                \
    X(getAttributeWithKey, 17, getAttribute, Text<Doc, Str, Str>)                    \
    X(getCDATASection, 18, getCDATASection, Text<Doc>)                               \
    X(getComment, 19, getComment, Text<Doc>)                                         \
    X(getCommentWithOccurrence, 20, getComment, Text<Doc, Int>)                      \
    X(getCommentAfter, 21, getCommentAfter, Text<Doc>)                               \
    X(getCommentAfterWithOccurrence, 22, getCommentAfter, Text<Doc, Int>)            \
    X(getCommentBefore, 23, getCommentBefore, Text<Doc>)                             \
    X(getCommentBeforeWithOccurrence, 24, getCommentBefore, Text<Doc, Int>)          \
    X(getElement, 25, getElement, Truth<Doc, Str>)                                   \
    X(getElementWithOccurrence, 26, getElement, Truth<Doc, Str, Int>)                \
    X(getElementKeyName, 27, getElement, Truth<Doc, Str, Str>)                       \
    X(getElementKeyNameOccurrence, 28, getElement, Truth<Doc, Str, Str, Int>)        \
    X(getElementNext, 29, getElementNext, Truth<Doc, Str>)                           \
    X(getElementsValues, 30, getElementsValues, Values)                              \
    X(getElementText, 31, getElementText, Text<Doc, Str>)                            \
    X(getElementTextWithOccurrence, 32, getElementText, Text<Doc, Str, Int>)         \
    X(getElementTextKeyName, 33, getElementText, Text<Doc, Str, Str>)                \
    X(getElementTextKeyNameOccurrence, 34, getElementText, Text<Doc, Str, Str, Int>) \
    X(getElementTextWithKey, 35, getElementTextWithKey, Text<Doc, Str>)              \
    X(getElementWithKey, 36, getElementWithKey, Truth<Doc, Str>)                     \
    X(getFirstElement, 37, getFirstElement, Truth<Doc>)                              \
    X(getPI, 38, getPI, Text<Doc, Str>)                                              \
    X(getPIWithOccurrence, 39, getPI, Text<Doc, Str, Int>)                           \
    X(getPIAfter, 40, getPIAfter, Text<Doc, Str>)                                    \
    X(getPIAfterWithOccurrence, 41, getPIAfter, Text<Doc, Str, Int>)                 \
    X(getPIBefore, 42, getPIBefore, Text<Doc, Str>)                                  \
    X(getPIBeforeWithOccurrence, 43, getPIBefore, Text<Doc, Str, Int>)               \
    X(getText, 44, getText, Text<Doc>)                                               \
    X(getTextWithOccurrence, 45, getText, Text<Doc, Int>)                            \
    X(parse, 46, parse, Parser<true>)                                                \
    X(printWithDefaultFormat, 48, printWithFormat, Text<Doc>)                        \
    X(printWithFormat, 49, printWithFormat, Text<Doc, Short, Short>)                 \
    X(printWithoutFormat, 50, printWithoutFormat, Text<Doc>)                         \
    X(removeNode, 51, removeNode, Truth<Doc>)                                        \
    X(setElementText, 52, setElementText, Truth<Doc, Str, Str>)                      \
    X(setText, 54, setText, Truth<Doc, Str>)                                         \
    X(setTextWithKey, 53, setText, Truth<Doc, Str, Str>)                             \
    X(createXMLDocumentNoDoc, 15, createXMLDocument, Creator<>)                      \
    X(parseNoDeclObtained, 47, parseNoDeclObtained, Parser<false>)

const frame::Binding frame::kBinding = {"BRXXMLIC::", "BRXXMLIC.cpp", VEXOXMLIJ_PATH};

// getElementsValues' own failures, in the texts the system records for them.
const frame::StringVectorFailures frame::kStringVectorFailures = {
    {Failure::ClassNotFound, nullptr, "java/util/Vector"},
    {Failure::MethodNotFound, "<init>", "java/util/Vector"},
    {Failure::Construction, nullptr, "java/util/Vector", "BRXXMLIJ::"},
    {Failure::StaticMethodNotFound, "addElement", "java/util/Vector"},
    {Failure::StaticCall, "addElement", "java/util/Vector"},
    {Failure::StaticMethodNotFound, "size", "java/util/Vector"},
    {Failure::InstanceCall, "size", "java/util/Vector"},
    {Failure::MethodNotFound, "elementAt", "java/util/Vector"},
    {Failure::ClassNotFound, nullptr, "java/lang/String"},
    {Failure::InstanceCall, "elementAt", "java/util/Vector"},
};

namespace {

constexpr std::size_t kMethodCount = 54;
using Xml = frame::StaticBinding<BRXXMLIC, kMethodCount>;
using XmlMethodTable = Xml::Layout::Table;
static_assert(sizeof(XmlMethodTable) == 57 * sizeof(void *));

// ---- Kinds of operation ---------------------------------------------------------------------

using Doc = frame::DocumentArg;
using Str = frame::StringArg;
using Int = frame::IntArg;
using Short = frame::ShortArg;
using frame::Text;
using frame::Truth;

// The four creators record their failures under one function name.
template <class... Args>
struct Creator : frame::NewDocument<Args...> {
    static constexpr const char *recordFunction = "CreateXMLDocument";
};

// The six-string creator takes NULL strings (Java receives null); its template leaves the
// six parameter types to the fills.
struct AllFieldsCreator
    : Creator<frame::NullableStringArg, frame::NullableStringArg, frame::NullableStringArg,
              frame::NullableStringArg, frame::NullableStringArg, frame::NullableStringArg> {
    static constexpr const char *signatureTemplate = "(%s%s%s%s%s%s)L%s;";
    static constexpr const char *fills[] = {
        "Ljava/lang/String;", "Ljava/lang/String;", "Ljava/lang/String;", "Ljava/lang/String;",
        "Ljava/lang/String;", "Ljava/lang/String;", frame::kDocumentClass};
    static constexpr std::span<const char *const> templateFills = fills;
};

// parse and parseNoDeclObtained show the text from debug level 1 on, straight on standard
// output; parse (ShowsErrors) also shows the text of a Java exception, at every level, from
// each of the offsets 0, 60, 120, 180 and 240 that it reaches.
template <bool ShowsErrors>
struct Parser : frame::NoValue<Doc, Str> {
    static void announce(const frame::JavaCall &, const BRXXMLIC *, BRXCSRC, const char *xml) {
        if (frame::debugLevel.load(std::memory_order_relaxed) < frame::kBasic) return;
        std::printf("xml<%s>\n", xml);
        std::printf("xml<%zu>\n", std::strlen(xml));
    }
    static void recordException(frame::CallContext &context) {
        if constexpr (!ShowsErrors) {
            context.call.record(context.fmrt, context.env);
        } else {
            char *text = getJavaExceptionMsg(context.fmrt, context.env);
            std::size_t length = text ? std::strlen(text) : 0;
            for (std::size_t offset = 0; offset <= 240 && (offset == 0 || length > offset);
                 offset += 60) {
                std::printf("error<%s>\n", text ? text + offset : "");
            }
            context.call.record(context.fmrt, context.env, text ? text : "");
            std::free(text);
        }
    }
};

// getElementsValues takes no document: a list of names and a text, answered with a list.
using Values = frame::Kind<frame::StringVectorResult, frame::StringVectorArg, Str>;

// ---- The operations -------------------------------------------------------------------------

// Position of each operation among the function pointers after the delete operation.
enum OperationId : std::size_t {
#define XMLI_ID(name, entry, java, ...) k_##name,
    XMLI_OPERATIONS(XMLI_ID)
#undef XMLI_ID
        kOperationCount
};
static_assert(kOperationCount == kMethodCount);

#define XMLI_USE(name, entry, java, ...) constexpr frame::Use kUse_##name{#name, #java, entry - 1};
XMLI_OPERATIONS(XMLI_USE)
#undef XMLI_USE

// The method table in entry order; every entry serves exactly one operation.
constexpr std::array<frame::JavaMethod, kMethodCount> kJavaMethods = [] {
    std::array<frame::JavaMethod, kMethodCount> methods{};
#define XMLI_METHOD(name, entry, java, ...) \
    methods[entry - 1] = frame::javaMethod<Xml::Layout, __VA_ARGS__>(#java);
    XMLI_OPERATIONS(XMLI_METHOD)
#undef XMLI_METHOD
    return methods;
}();
static_assert(frame::namesEveryRow(kJavaMethods));

constexpr frame::TableLayout kTableLayout = {
    "init_xmliC2xmliJ",
    "com/tarvik/zyrel/adapters/tuk/kfs/BRXXMLIINIT",
    VEXOXMLIJ_PATH,
    "Getting Java class ",
    kJavaMethods,
    sizeof(XmlMethodTable),
    offsetof(XmlMethodTable, ids),
};

// The function pointers of struct BRXXMLIC follow its header in the order of XMLI_OPERATIONS.
static_assert(offsetof(BRXXMLIC, record) == offsetof(frame::ObjectHeader, record));
static_assert(offsetof(BRXXMLIC, fmrtInternalFlag) ==
              offsetof(frame::ObjectHeader, fmrtInternalFlag));
static_assert(offsetof(BRXXMLIC, env) == offsetof(frame::ObjectHeader, env));
static_assert(offsetof(BRXXMLIC, fmrt) == offsetof(frame::ObjectHeader, fmrt));
static_assert(offsetof(BRXXMLIC, BRXXMLIC_delete) == sizeof(frame::ObjectHeader));
constexpr std::size_t kFirstOperationOffset = offsetof(BRXXMLIC, BRXXMLIC_delete) + sizeof(void *);
#define XMLI_POSITION(name, entry, java, ...)                                                    \
    static_assert(offsetof(BRXXMLIC, name) == kFirstOperationOffset + k_##name * sizeof(void *), \
                  #name);
XMLI_OPERATIONS(XMLI_POSITION)
#undef XMLI_POSITION
static_assert(sizeof(BRXXMLIC) == 59 * sizeof(void *));

void BRXXMLIC_delete(BRXXMLIC *obj) {
    frame::deleteObject(obj, "BRXXMLIC_delete",
                        "BRXXMLIC::BRXXMLIC_delete: f->fmrtInternalFlag <%d>, deleting FMRT");
}

// Points the object at the method table and fills its function pointers.
void setBRXXMLIC(BRXXMLIC *obj, void *table) {
    frame::RoutineTrace trace("setBRXXMLIC");
    if (!obj || !table) {
        frame::trace(frame::kDetail, "BRXXMLIC::setBRXXMLIC: NULL parameter.");
        return;
    }
    obj->record = table;
    obj->BRXXMLIC_delete = BRXXMLIC_delete;
#define XMLI_SET(name, entry, java, ...) obj->name = &Xml::Operation<kUse_##name, __VA_ARGS__>::run;
    XMLI_OPERATIONS(XMLI_SET)
#undef XMLI_SET
    trace.leaving();
}

}  // namespace

extern "C" {

BRX_EXPORT BRXXMLIC *BRXXMLIC_create(BRXRT fmrt) {
    return frame::createObject(fmrt, "BRXXMLIC_create", kTableLayout, setBRXXMLIC);
}

BRX_EXPORT const char *BRXXMLIC_version(int detail) { return frame::version(detail); }

BRX_EXPORT int BRXXMLIC_setDebug(int level) { return frame::setDebug(level); }

}  // extern "C"
