#include "shell/utility_forms.h"

#include <array>

namespace {

std::array<TUtilityFormFactory, 4>& utilityFactories()
{
    static std::array<TUtilityFormFactory, 4> all;
    return all;
}

} // namespace

void SetUtilityFormFactory(TUtilityForm Kind, TUtilityFormFactory Factory)
{
    utilityFactories()[size_t(Kind)] = std::move(Factory);
}

TfrmPopup* CreateUtilityForm(TUtilityForm Kind, const TConsoleParts& Parts, QWidget* Owner)
{
    const TUtilityFormFactory& f = utilityFactories()[size_t(Kind)];
    return f ? f(Parts, Owner) : nullptr;
}
