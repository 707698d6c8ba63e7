#pragma once

// Makes libxml2 refuse every external entity, DTD and network or file load for the
// whole process, and initialises the library once. Call before any libxml2 parse;
// cheap after the first call, safe from any thread.
void ensureSafeXmlLoader();
