// Placeholder until the presenters land: lets the tree link.
#include "machine/io/presenter.h"

namespace machine {
namespace {
class NullPresenter : public Presenter {
 public:
  void WaitForKey() override {}
  void Finish(int) override {}
};
}  // namespace

std::unique_ptr<Presenter> MakePresenter(Machine&, std::string*) {
  return std::make_unique<NullPresenter>();
}

}  // namespace machine
