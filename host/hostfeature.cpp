#include "hostfeature.h"

namespace host {

std::vector<HostFeatureFactory>& featureFactories()
{
    static std::vector<HostFeatureFactory> factories;
    return factories;
}

} // namespace host
