#include "pages/PageDefinition.h"

namespace thud
{

PageDefinition makeKickPage() { return {}; }
PageDefinition makeSnarePage() { return {}; }
PageDefinition makeClapPage() { return {}; }
PageDefinition makeHatsPage() { return {}; }
PageDefinition makeReverbPage() { return {}; }

} // namespace thud
