// The OAG binding in the process as a whole: its method table, a long loop on a native thread,
// and the three binding libraries working on one document.
#include "BRXXMLIC.h"
#include "BRXZMC.h"
#include "bod_operations.h"
#include "ogbd_test_support.h"

#include <malloc.h>

#include <thread>

using namespace ogbdtest;

namespace {

constexpr const char *kBodClass = "com/tarvik/zyrel/adapters/tuk/kfs/VEXOOGBDJ";

// The identifiers stand in the table in the order of the Java methods, each overload at its row.
TEST(MethodTable, HoldsEachOverloadAtItsRow) {
    const auto &rows = ogbd::bod::kJavaMethods;
    Bod bod = create();
    ASSERT_TRUE(bod);
    auto *table = static_cast<void **>(bod->record);
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame localFrame;
    jclass cls = env->FindClass(kBodClass);
    EXPECT_TRUE(env->IsSameObject(static_cast<jobject>(table[2]), cls));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        SCOPED_TRACE(row + 1);
        char signature[frame::kSignatureBufferSize];
        frame::fillSignature(rows[row], signature, sizeof signature);
        EXPECT_EQ(table[3 + row], env->GetStaticMethodID(cls, rows[row].name, signature));
    }
}

// 20,000 add and get pairs (after 2,000 to settle) on a thread that never returns to Java: a local
// reference left behind would pile up (and -Xcheck:jni would report it), a record or string not
// freed would grow the C heap.
TEST(References, AddAndGetPairsOnANativeThreadKeepNothing) {
    std::thread worker([] {
        Runtime rt;
        Bod bod = create(rt.get());
        ASSERT_TRUE(bod);
        BRXOGBDC *b = bod.get();
        Document doc(kEmptyBod);
        BRXOGAmount *amount = b->createAMOUNTFromValue("EXTENDED", "T", "-12.34", "USD", "D");
        ASSERT_TRUE(doc.moveTo("POHEADER"));
        auto pairs = [&](int count) {
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(b->addAMOUNT(b, doc.get(), amount, i % 2 == 0 ? 0 : 2), 1);
                BRXOGAmount *back = b->getAMOUNT(b, doc.get());
                char *value = b->getAMOUNTValue(back);
                EXPECT_STREQ(value, "-12.34");
                std::free(value);
                b->deleteAMOUNT(back);
            }
        };
        pairs(2000);  // the JVM and the C heap settle
        const std::size_t heapBefore = mallinfo2().uordblks;
        constexpr int kPairs = 20000;
        pairs(kPairs);
        // Each pair allocates records and strings of at least 32 bytes each; any of them kept
        // would grow the heap by kPairs times that. The JVM runs interpreted with the serial
        // collector here (see CMakeLists.txt), which keeps its own use of the C heap flat.
        const std::size_t heapAfter = mallinfo2().uordblks;
        EXPECT_LT(heapAfter, heapBefore + std::size_t{kPairs} * 4)
            << heapBefore << " -> " << heapAfter;
        b->deleteAMOUNT(amount);
        EXPECT_EQ(rt.errorCount(), 0);
    });
    worker.join();
}

// The three binding libraries in one process: a message, a document made by the XML binding
// and filled by the OAG binding, each library with its own table and debug level.
TEST(ThreeLibraries, WorkTogetherOnOneDocument) {
    Runtime rt;
    BRXXMLIC *xml = BRXXMLIC_create(rt.get());
    BRXZMC *msg = BRXZMC_create(rt.get(), "ERP.01", "PROCESS_PO");
    Bod bod = create(rt.get());
    ASSERT_TRUE(xml && msg && bod);
    EXPECT_NE(xml->record, bod->record);

    BRXCSRC doc = xml->createXMLDocumentNoDoc(xml);
    ASSERT_TRUE(doc);
    xml->parse(xml, doc, "<PROCESS_PO_006><DATAAREA><PROCESS_PO/></DATAAREA></PROCESS_PO_006>");
    ASSERT_EQ(xml->getElement(xml, doc, "PROCESS_PO"), 1);
    BRXOGQuantity *quantity = bod->createQUANTITYFromValue("ORDERED", "12", "EACH");
    EXPECT_EQ(bod->addQUANTITY(bod.get(), doc, quantity, 0), 1);
    bod->deleteQUANTITY(quantity);
    EXPECT_EQ(bod->addBSRWithFields(bod.get(), doc, "PROCESS", "PO", "006"), 1);
    ASSERT_EQ(xml->getFirstElement(xml, doc), 1);
    std::optional<std::string> text = take(xml->printWithoutFormat(xml, doc));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("<QUANTITY qualifier=\"ORDERED\"><VALUE>12</VALUE>"), std::string::npos)
        << *text;

    msg->setBodyData(msg, text->c_str());
    std::optional<std::string> body = take(msg->getBodyData(msg));
    EXPECT_EQ(take(bod->getVerbNounRev(bod.get(), body->c_str())),
              std::nullopt);  // no control area yet
    EXPECT_EQ(rt.errorCount(), 0);

    BRXOGBDC_setDebug(3);
    std::string out = stdoutOf([&] { take(xml->printWithoutFormat(xml, doc)); });
    BRXOGBDC_setDebug(0);
    EXPECT_EQ(out, "");  // the XML binding keeps its own level

    BRXCSRC_delete(doc);
    msg->ZMC_delete(msg);
    xml->BRXXMLIC_delete(xml);
}

}  // namespace
