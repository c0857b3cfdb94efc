#pragma once

// The product editor as the product's plug-in types make it: installGroltEditor() registers the factory below
// with the types (core/product/ZvGrolt_PlugInType.h), so that IVekPlugIn::createEditor(0) gives a ZvGroltUI;
// other argument values, and other plug-in types, keep the generic editor.
//
// Threads: message thread only.

class IZvPlugInUI;
class IVekPlugIn;
class IVekPlugInEnvironment;

// Message thread: a new ZvGroltUI for the plug-in, owned by the caller; nullptr without a plug-in. Never throws.
IZvPlugInUI* createGroltEditor(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment);
// Message thread: makes createGroltEditor the product types' editor factory, and the font warm-up
// (ZvFontWarmUp) with ZvGroltUI::prefetchPictures what they run when they make a plug-in (idempotent).
void installGroltEditor();
