// SPDX-License-Identifier: GPL-3.0-or-later
// The one source of a precompiled-header host: the target exists so that its precompiled header can be shared.
