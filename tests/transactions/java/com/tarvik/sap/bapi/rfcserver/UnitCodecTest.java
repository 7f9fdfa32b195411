package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.tarvik.sap.bapi.units.Unit;
import java.nio.ByteBuffer;
import java.util.Arrays;
import java.util.function.UnaryOperator;
import java.util.zip.CRC32;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** A unit's compact form reads back whole, and nothing torn or garbled reads as a unit. */
class UnitCodecTest {
    private static byte[] encoded() throws Exception {
        return Unit.builder().queue("Q").transactionId("T-1")
                .call("Z_ONE", c -> c.setChar("TEXT", 10, "one").setInt("N", 7))
                .call("Z_TWO", c -> c.setBytes("RAW", 3, new byte[] {1, 2, 3}))
                .build().withSequence(42).encode();
    }

    /** Sets the checksum right again after a change, so that only the bounds can refuse it. */
    private static byte[] resealed(byte[] bytes) {
        CRC32 crc = new CRC32();
        crc.update(bytes, 0, bytes.length - 4);
        ByteBuffer.wrap(bytes).putInt(bytes.length - 4, (int) crc.getValue());
        return bytes;
    }

    @ParameterizedTest
    @ValueSource(ints = {0, 1, 2, 3, 4, 5, 6, 7})
    void aTornOrGarbledUnitIsRefused(int damage) throws Exception {
        byte[] whole = encoded();
        UnaryOperator<byte[]> damaged = switch (damage) {
            case 0 -> b -> new byte[0];
            case 1 -> b -> Arrays.copyOf(b, b.length - 1);
            case 2 -> b -> { b[b.length / 2] ^= 1; return b; };
            case 3 -> b -> { b[0] = 'X'; return b; };
            case 4 -> b -> { ByteBuffer.wrap(b).putInt(4, Integer.MAX_VALUE); return b; };
            case 5 -> b -> { ByteBuffer.wrap(b).putInt(4, 11); return b; };
            // A call count beyond the bound, checksum right.
            case 6 -> b -> resealed(withInt(b, 8 + 2 + 3 + 2 + 1 + 8, Integer.MAX_VALUE));
            default -> b -> resealed(withInt(b, 8 + 2 + 3 + 2 + 1 + 8, -1));
        };
        assertThrows(IllegalArgumentException.class, () -> Unit.decode(damaged.apply(whole)));
    }

    private static byte[] withInt(byte[] bytes, int offset, int value) {
        ByteBuffer.wrap(bytes).putInt(offset, value);
        return bytes;
    }

    @ParameterizedTest
    @ValueSource(ints = {0, 16})
    void anIntactUnitReadsBackWholeWhateverFollowsIt(int trailing) throws Exception {
        byte[] bytes = Arrays.copyOf(encoded(), encoded().length + trailing);
        Unit unit = Unit.decode(bytes);
        assertEquals("T-1", unit.transactionId());
        assertEquals("Q", unit.queue());
        assertEquals(42, unit.sequence());
        assertEquals(2, unit.calls().size());
        assertEquals("Z_TWO", unit.calls().get(1).function());
        assertArrayEquals(new byte[] {1, 2, 3}, unit.calls().get(1).values().get(0).bytes());
        assertArrayEquals(encoded(), unit.encode());
    }
}
