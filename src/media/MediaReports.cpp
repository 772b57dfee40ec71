/*
 * Supplies the MediaReports that DialogReports hands out, passing fatal messages and exception
 * dialogs straight to DialogTools.
 */
#include "media/MediaReports.h"

#include "platform/DialogTools.h"

namespace qm {

namespace {

class DialogToolsReports final : public MediaReports {
 public:
  void FatalVerbose(const std::string& message, const std::string& explanation) override {
    DialogTools::FatalVerbose(message, explanation);
  }
  void ExceptionDialog(std::exception_ptr error, const std::string& place) override {
    DialogTools::ExceptionDialog(error, place);
  }
};

}  // namespace

MediaReports& DialogReports() {
  // Built on first call, then shared by every caller.
  static DialogToolsReports reports;
  return reports;
}

}  // namespace qm
