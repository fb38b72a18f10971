// StandardTapiPassword: the telephony log-on password the companions use when the settings file names none.
#pragma once

#include <QString>

// The standard password of the telephony log-on ([ardena] TAPIPass when
// missing). Never log or show it.
QString StandardTapiPassword();
