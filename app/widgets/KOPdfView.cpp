/*
 * Makes PDF views through a function looked up in a separately loaded module, which is asked for
 * only when the first view is wanted.
 */
#include "widgets/KOPdfView.h"

#include <KTAppModule.h>
#include <KTLog.h>

namespace {

using CreatePdfView = KOPdfView* (*)(QWidget*);

CreatePdfView pdfViewMaker() {
    static CreatePdfView create = nullptr;
    static bool tried = false;
    if (create || tried)
        return create;
    // Set before loading, so a failure is remembered: later calls return nullptr without another
    // attempt or a second warning.
    tried = true;
    const bool loaded = KTAppModule::load(QStringLiteral("korvel_pdf"), [](QLibrary& library) {
        create = reinterpret_cast<CreatePdfView>(library.resolve("korvel_pdf_create_view"));
        return create != nullptr;
    });
    if (!loaded)
        KTLog::warning(QStringLiteral("pdf"), QStringLiteral("the PDF module could not be loaded"));
    return create;
}

} // namespace

KOPdfView* KOPdfView::create(QWidget* parent) {
    const CreatePdfView make = pdfViewMaker();
    return make ? make(parent) : nullptr;
}
