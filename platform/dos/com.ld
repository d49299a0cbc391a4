/* SPDX-License-Identifier: MIT */
/* ADVERT.COM: one flat image loaded at offset 100h of the program's segment,
   code first, then the fixed data, then the data that changes. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(com_entry)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.entry))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  /* The data that changes, all of it defined ADVERT_PROGRAM_DATA. DOS does
     not clear the memory after the file, so data that starts at zero is
     stored in the file like any other. */
  .data : { *(advert_data) }
  com_end = .;

  /* Changing data anywhere else would keep the value of an earlier run
     where the program is run again without being loaded afresh. */
  .other_data : { *(.data .data.*) *(.bss .bss.*) *(COMMON) }
  ASSERT(SIZEOF(.other_data) == 0, "changing data must be defined ADVERT_PROGRAM_DATA")

  /* Nothing would run static constructors. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "ADVERT.COM cannot have static constructors")

  /* Tables for position-independent code and relocations at load time, which
     the code must not need; the linker creates them empty. */
  .unused : { *(.got .got.plt .igot.plt .iplt .rel.*) }
  ASSERT(SIZEOF(.unused) == 0, "ADVERT.COM cannot have load-time relocations")

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.debug*) }
}
